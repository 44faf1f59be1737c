// SPDX-License-Identifier: GPL-3.0-or-later
#include "journal/JournalFindBar.h"

#include "common/AccessibleWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTextDocument>
#include <QTextEdit>

namespace {

// Searches the text of a QTextEdit, marks the matches and replaces them. A change in the find
// field repaints the marks through updateHighlights() and then moves the journal's own text cursor
// with findNext(); the selection this leaves is the state replaceCurrent() later tests with
// isMatch(). The marks are extra selections, a display layer over the text, so painting them
// changes neither the document nor its undo history. Counting stops at the limit below, which does
// not bind replaceAll(). The constructor needs a live journal, while the methods check the
// QPointer before they touch it.
constexpr int maxHighlights = 10000;

} // namespace

JournalFindBar::JournalFindBar(QTextEdit *journal, QWidget *parent)
    : QWidget(parent), m_journal(journal)
{
    setObjectName(QStringLiteral("journalFindBar"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    findField = new QLineEdit(this);
    findField->setObjectName(QStringLiteral("journalFindField"));
    findField->setPlaceholderText(JournalFindBar::tr("Find"));
    findField->setAccessibleName(JournalFindBar::tr("Find"));
    findField->setAccessibleDescription(JournalFindBar::tr("Text to find in the Labjournal"));
    findField->setClearButtonEnabled(true);
    nameClearButton(findField);
    replaceField = new QLineEdit(this);
    replaceField->setObjectName(QStringLiteral("journalReplaceField"));
    replaceField->setPlaceholderText(JournalFindBar::tr("Replace with"));
    replaceField->setAccessibleName(JournalFindBar::tr("Replace with"));
    // Room for a word or two however narrow the window gets (it is kept within the screen).
    for (QLineEdit *field : {findField, replaceField})
        field->setMinimumWidth(field->fontMetrics().averageCharWidth() * 12);
    matchCase = new QCheckBox(JournalFindBar::tr("Match case"), this);
    matchCase->setObjectName(QStringLiteral("journalFindMatchCase"));
    auto button = [this](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        // In a dialog an auto-default button would be pressed by Return; here Return belongs to
        // the two fields and their returnPressed connections.
        b->setAutoDefault(false);
        return b;
    };
    QPushButton *previous = button("journalFindPrevious", JournalFindBar::tr("Previous"));
    QPushButton *next = button("journalFindNext", JournalFindBar::tr("Next"));
    QPushButton *replace = button("journalReplace", JournalFindBar::tr("Replace"));
    QPushButton *all = button("journalReplaceAll", JournalFindBar::tr("Replace All"));
    QPushButton *done = button("journalFindDone", JournalFindBar::tr("Done"));
    status = new QLabel(this);
    status->setObjectName(QStringLiteral("journalFindStatus"));
    status->setAccessibleName(JournalFindBar::tr("Matches"));
    for (QWidget *w : std::initializer_list<QWidget *>{findField, previous, next, matchCase,
                                                       replaceField, replace, all, status, done})
        layout->addWidget(w);
    layout->addStretch();
    hide();

    connect(findField, &QLineEdit::textChanged, this, [this] {
        updateHighlights();
        // Found as typed, from where the search started.
        if (m_journal && !findField->text().isEmpty()) {
            QTextCursor c = m_journal->textCursor();
            // Drops the selection but stays at its start, so a match can grow as the user types.
            // With "ca" found at 10 to 12, typing "t" searches again from 10 and finds "cat"
            // there; from the old selection's end it would be skipped.
            c.setPosition(c.selectionStart());
            m_journal->setTextCursor(c);
            findNext();
        }
    });
    // Only the marks and the count follow the box at once; the journal's cursor stays put until
    // the next search.
    connect(matchCase, &QCheckBox::toggled, this, &JournalFindBar::updateHighlights);
    connect(findField, &QLineEdit::returnPressed, this, [this] { findNext(); });
    connect(replaceField, &QLineEdit::returnPressed, this, &JournalFindBar::replaceCurrent);
    connect(next, &QPushButton::clicked, this, [this] { findNext(); });
    connect(previous, &QPushButton::clicked, this, [this] { findNext(true); });
    connect(replace, &QPushButton::clicked, this, &JournalFindBar::replaceCurrent);
    connect(all, &QPushButton::clicked, this, &JournalFindBar::replaceAll);
    connect(done, &QPushButton::clicked, this, &JournalFindBar::close);
    // Edits move or remove matches, so the marks are made anew, but a hidden bar does not scan the
    // text on each edit: open() catches up. The connection is to the document the journal has now,
    // not to one set later.
    connect(journal->document(), &QTextDocument::contentsChanged, this, [this] {
        if (isVisible())
            updateHighlights();
    });

    auto *find = new QAction(JournalFindBar::tr("Find..."), journal);
    find->setObjectName(QStringLiteral("journalFind"));
    find->setShortcut(QKeySequence::Find);
    find->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // A widget-context shortcut works only through a widget that holds the action. It sits on the
    // journal because the bar starts hidden and could not receive the key that opens it.
    journal->addAction(find);
    connect(find, &QAction::triggered, this, &JournalFindBar::open);
    // Each key is registered twice, as focus may be in the bar or in the journal and neither
    // context covers the other. The journal's one checks isVisible(), so a closed bar does not go
    // on searching.
    auto shortcut = [this](const QKeySequence &key, bool backward) {
        auto *s = new QShortcut(key, this);
        s->setContext(Qt::WidgetWithChildrenShortcut);
        connect(s, &QShortcut::activated, this, [this, backward] { findNext(backward); });
        auto *j = new QShortcut(key, m_journal);
        j->setContext(Qt::WidgetShortcut);
        connect(j, &QShortcut::activated, this, [this, backward] {
            if (isVisible())
                findNext(backward);
        });
    };
    shortcut(QKeySequence::FindNext, false);
    shortcut(QKeySequence::FindPrevious, true);
    auto *back = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Return), findField);
    // Bound to the find field alone; the shortcut takes the key before the field can report it as
    // a plain Return, which would search forward.
    back->setContext(Qt::WidgetShortcut);
    connect(back, &QShortcut::activated, this, [this] { findNext(true); });
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, &JournalFindBar::close);
}

void JournalFindBar::open()
{
    if (m_journal && m_journal->textCursor().hasSelection()) {
        const QString selected = m_journal->textCursor().selectedText();
        // selectedText() marks paragraph breaks with this character. The search works within
        // single paragraphs, so a selection across several could not be found and the old search
        // text is kept.
        if (!selected.contains(QChar::ParagraphSeparator))
            findField->setText(selected);
    }
    show();
    findField->setFocus(Qt::ShortcutFocusReason);
    findField->selectAll();
    // Needed even after setText() above: when the text is the same as last time, textChanged is
    // not sent, and close() has removed the marks.
    updateHighlights();
}

void JournalFindBar::close()
{
    hide();
    if (m_journal) {
        m_journal->setExtraSelections({});
        m_journal->setFocus(Qt::OtherFocusReason);
    }
    // Keeps highlighted() in step with the marks just cleared. The find text stays for the next
    // open().
    m_count = 0;
}

int JournalFindBar::highlighted() const
{
    return m_count;
}

bool JournalFindBar::isMatch(const QTextCursor &cursor) const
{
    // The whole selection must equal the search text, with the same case rule as the search; a
    // selection that merely contains it does not count, so replaceCurrent() cannot overwrite the
    // text around it.
    return cursor.hasSelection() &&
           cursor.selectedText().compare(findField->text(), matchCase->isChecked()
                                                                ? Qt::CaseSensitive
                                                                : Qt::CaseInsensitive) == 0;
}

void JournalFindBar::updateHighlights()
{
    m_count = 0;
    if (!m_journal)
        return;
    QList<QTextEdit::ExtraSelection> marks;
    const QString needle = findField->text();
    if (!needle.isEmpty()) {
        const QTextDocument::FindFlags flags = matchCase->isChecked()
                                                   ? QTextDocument::FindCaseSensitively
                                                   : QTextDocument::FindFlags();
        // The yellow mark brings its own dark text: under a dark theme the journal's text is
        // light and would not read on it.
        QTextCharFormat look;
        look.setBackground(QColor(255, 230, 80));
        look.setForeground(QColor(Qt::black));
        QTextDocument *doc = m_journal->document();
        // Each search resumes after the previous match, so matches do not overlap: "aa" in "aaaa"
        // counts 2, not 3. Once the limit is reached, the label shows that limit as the count.
        for (QTextCursor c = doc->find(needle, 0, flags); !c.isNull() && m_count < maxHighlights;
             c = doc->find(needle, c, flags)) {
            marks.append({c, look});
            ++m_count;
        }
    }
    m_journal->setExtraSelections(marks);
    status->setText(needle.isEmpty() ? QString()
                    : m_count == 0   ? JournalFindBar::tr("Not found")
                    : m_count == 1   ? JournalFindBar::tr("1 match")
                                     : JournalFindBar::tr("%1 matches").arg(m_count));
}

bool JournalFindBar::findNext(bool backward)
{
    if (!m_journal || findField->text().isEmpty())
        return false;
    QTextDocument::FindFlags flags;
    if (backward)
        flags |= QTextDocument::FindBackward;
    if (matchCase->isChecked())
        flags |= QTextDocument::FindCaseSensitively;
    QTextDocument *doc = m_journal->document();
    const QTextCursor from = m_journal->textCursor();
    // A search from a cursor with a selection starts beyond it: after its end going forward,
    // before its start going backward. That is how repeated calls step on instead of finding the
    // same match again.
    QTextCursor found = doc->find(findField->text(), from, flags);
    if (found.isNull()) {
        // Round the end (or the start) and once more from the other side.
        QTextCursor wrap(doc);
        if (backward)
            wrap.movePosition(QTextCursor::End);
        found = doc->find(findField->text(), wrap, flags);
    }
    // Even the wrapped search failed, so the journal's cursor and selection are left as they were.
    // With a single match in the text, wrapping finds that one again and the result is true.
    if (found.isNull())
        return false;
    m_journal->setTextCursor(found);
    m_journal->ensureCursorVisible();
    return true;
}

bool JournalFindBar::replaceCurrent()
{
    if (!m_journal || findField->text().isEmpty())
        return false;
    QTextCursor cursor = m_journal->textCursor();
    // Nothing is replaced unless a match is selected; the first press then only goes to the next
    // match, which the user sees before a second press changes it.
    if (!isMatch(cursor))
        return findNext();
    cursor.insertText(replaceField->text());
    // The local cursor now stands after the inserted text. Handing it to the journal first makes
    // findNext() go on from there and not search the replacement straight away.
    m_journal->setTextCursor(cursor);
    findNext();
    return true;
}

int JournalFindBar::replaceAll()
{
    if (!m_journal || findField->text().isEmpty())
        return 0;
    const QTextDocument::FindFlags flags =
        matchCase->isChecked() ? QTextDocument::FindCaseSensitively : QTextDocument::FindFlags();
    QTextDocument *doc = m_journal->document();
    QTextCursor edit(doc);
    // An edit block belongs to the document, so the changes made through the other cursor in the
    // loop join it and become one undo step.
    edit.beginEditBlock();
    int n = 0;
    for (QTextCursor c = doc->find(findField->text(), 0, flags); !c.isNull();
         c = doc->find(findField->text(), c, flags)) {
        // Leaves the cursor behind the new text, so the loop ends even if the replacement contains
        // the search text: "a" to "aa" turns "aba" into "aabaa" with n = 2.
        c.insertText(replaceField->text());
        ++n;
    }
    edit.endEditBlock();
    updateHighlights();
    // Must come after updateHighlights(), which writes its own match count into the same label.
    status->setText(JournalFindBar::tr("%1 replaced").arg(n));
    return n;
}
