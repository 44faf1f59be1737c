// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QPointer>
#include <QSize>
#include <QToolBar>
#include <functional>

class QAction;
class QComboBox;
class QTextCharFormat;
class QTextEdit;

// The journal's formatting bar: bold, italic, underline, strike-through, font size, text
// colour, bulleted and numbered lists, indent and outdent, a picture from a file, a table, a
// link, undo and redo. The buttons follow the format at the cursor; the actions carry the
// usual shortcuts and work while the journal has the focus.
class JournalFormatBar : public QToolBar
{
    Q_OBJECT

public:
    explicit JournalFormatBar(QTextEdit *journal, QWidget *parent = nullptr);

    // The dialogs the bar asks; tests replace them. An empty or invalid answer cancels.
    std::function<QString(QWidget *parent)> choosePictureFile;
    std::function<QColor(const QColor &current, QWidget *parent)> chooseColor;
    std::function<QString(const QString &current, QWidget *parent)> askLinkTarget;
    std::function<QSize(QWidget *parent)> askTableSize; // columns x rows

    QAction *boldAction = nullptr;
    QAction *italicAction = nullptr;
    QAction *underlineAction = nullptr;
    QAction *strikeAction = nullptr;
    QAction *colorAction = nullptr;
    QAction *bulletAction = nullptr;
    QAction *numberAction = nullptr;
    QAction *indentAction = nullptr;
    QAction *outdentAction = nullptr;
    QAction *pictureAction = nullptr;
    QAction *tableAction = nullptr;
    QAction *linkAction = nullptr;
    QAction *undoAction = nullptr;
    QAction *redoAction = nullptr;
    QComboBox *sizeBox = nullptr;

    void insertPicture();
    void insertTable();
    void insertLink();
    void chooseTextColor();
    void setFontSize(double points);
    void toggleList(int style); // a QTextListFormat::Style
    void indent(int steps);     // +1 or -1

private:
    void mergeFormat(const QTextCharFormat &format);
    void updateFromCursor();

    QPointer<QTextEdit> m_journal;
};
