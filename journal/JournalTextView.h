// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "journal/JournalLayoutPacer.h"

#include <QTextEdit>

class QMimeData;

// The lab journal's text view. With graphics import on, pictures pasted or dropped into it
// become attachments (rtf::insertAttachment): a dropped file keeps its name and its bytes;
// pasted picture data is named "Pasted Graphic…". PNG, JPEG, TIFF, GIF, BMP and PDF are taken
// in; a PDF is kept as a file even though it shows as an icon. Text, and pictures copied
// within the journal, paste with their formatting and attachments intact.
class JournalTextView : public QTextEdit
{
    Q_OBJECT

public:
    explicit JournalTextView(QWidget *parent = nullptr);

    // Shows doc (not owned). Until the view is first shown the document is not laid out:
    // a view that was never on screen has a token size, and a long journal laid out at that
    // width would keep the program busy for minutes. Entries appended meanwhile cost nothing.
    // Once shown, the text is laid out from the top in slices (JournalLayoutPacer), again after
    // each change of width.
    void setJournalDocument(QTextDocument *doc);
    bool isLayingOut() const { return m_pacer.isRunning(); }

    void setImportsGraphics(bool on) { m_importsGraphics = on; }
    bool importsGraphics() const { return m_importsGraphics; }

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // Tab and Shift+Tab in a table go from cell to cell (Tab in the last cell adds a row);
    // typing right after a link types plain text, not more of the link.
    void keyPressEvent(QKeyEvent *event) override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
    QMimeData *createMimeDataFromSelection() const override;

private:
    bool m_importsGraphics = false;
    bool m_everShown = false;
    JournalLayoutPacer m_pacer;
};
