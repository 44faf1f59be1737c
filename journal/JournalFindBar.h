// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointer>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextCursor;
class QTextEdit;

// Find and replace in the journal: Ctrl+F shows the bar and selects its text; every match is
// highlighted, Return or F3 goes to the next one, Shift+Return or Shift+F3 to the one before
// (wrapping around), Escape hides the bar and gives the focus back to the journal. Replace
// changes the match at the cursor and goes on to the next; Replace All is one undo step.
class JournalFindBar : public QWidget
{
    Q_OBJECT

public:
    explicit JournalFindBar(QTextEdit *journal, QWidget *parent = nullptr);

    QLineEdit *findField = nullptr;
    QLineEdit *replaceField = nullptr;
    QCheckBox *matchCase = nullptr;
    QLabel *status = nullptr;

    void open();
    void close();
    bool findNext(bool backward = false);
    bool replaceCurrent();
    int replaceAll();
    // How many matches are highlighted now.
    int highlighted() const;

private:
    void updateHighlights();
    bool isMatch(const QTextCursor &cursor) const;

    QPointer<QTextEdit> m_journal;
    int m_count = 0;
};
