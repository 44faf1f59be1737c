// SPDX-License-Identifier: GPL-3.0-or-later
#include "journal/JournalFormatBar.h"

#include "formats/rtf/RtfAttachment.h"

#include <QAction>
#include <QColorDialog>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QIcon>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPalette>
#include <QStandardPaths>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextList>
#include <QTextTable>
#include <QToolButton>
#include <QUrl>

namespace {

// Builds a toolbar that formats the text of a QTextEdit and shows the format at its cursor. A
// button or shortcut triggers an action, whose handler edits through the journal's text cursor;
// character formats all pass through mergeFormat(), while lists and indents change paragraphs
// inside one edit block. In the other direction the journal's signals call updateFromCursor(),
// which sets the buttons and the size box. The functions here are the default dialogs, held in
// replaceable std::function members, and an empty or invalid answer from them means cancel. The
// constructor needs a live journal; the methods check the QPointer first.
QString defaultPictureFile(QWidget *parent)
{
    return QFileDialog::getOpenFileName(
        parent, JournalFormatBar::tr("Insert Picture"),
        QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
        JournalFormatBar::tr(
            "Pictures and PDF (*.png *.jpg *.jpeg *.tif *.tiff *.gif *.bmp *.pdf);;"
            "All files (*)"));
}

// A cancelled colour dialog returns an invalid QColor, which chooseTextColor() takes as "leave the
// text alone".
QColor defaultColor(const QColor &current, QWidget *parent)
{
    return QColorDialog::getColor(current, parent, JournalFormatBar::tr("Text Colour"));
}

QString defaultLinkTarget(const QString &current, QWidget *parent)
{
    bool ok = false;
    const QString url =
        QInputDialog::getText(parent, JournalFormatBar::tr("Insert Link"),
                              JournalFormatBar::tr("Address:"), QLineEdit::Normal, current, &ok);
    // Cancel and a blank address give the same empty string, so insertLink() stops in both cases
    // and clearing the field does not remove an existing link.
    return ok ? url.trimmed() : QString();
}

// Asks for the columns first, offering 3 of at most 50, then for the rows, offering 2 of at most
// 500. Cancelling either question returns a default QSize, whose sides are -1, and insertTable()
// rejects that.
QSize defaultTableSize(QWidget *parent)
{
    bool ok = false;
    const int columns = QInputDialog::getInt(parent, JournalFormatBar::tr("Insert Table"),
                                             JournalFormatBar::tr("Columns:"), 3, 1, 50, 1, &ok);
    if (!ok)
        return {};
    const int rows = QInputDialog::getInt(parent, JournalFormatBar::tr("Insert Table"),
                                          JournalFormatBar::tr("Rows:"), 2, 1, 500, 1, &ok);
    return ok ? QSize(columns, rows) : QSize();
}

} // namespace

// The order of the add() calls and separators is the order of the buttons. The dialog members
// start with the defaults above and can be swapped any time before the action that uses them runs.
JournalFormatBar::JournalFormatBar(QTextEdit *journal, QWidget *parent)
    : QToolBar(JournalFormatBar::tr("Format"), parent), choosePictureFile(defaultPictureFile),
      chooseColor(defaultColor), askLinkTarget(defaultLinkTarget), askTableSize(defaultTableSize),
      m_journal(journal)
{
    setObjectName(QStringLiteral("journalFormatBar"));
    // Makes one button and ties its shortcut to the journal. The name does double duty as object
    // name and as key into the icon table, so renaming an action means changing the table too.
    auto add = [this, journal](const QString &name, const QString &text, const QKeySequence &key,
                               bool checkable) {
        QAction *a = addAction(text);
        // The desktop's icon where its theme has one; the text otherwise.
        static const QHash<QString, QString> icons = {
            {QStringLiteral("journalBold"), QStringLiteral("format-text-bold")},
            {QStringLiteral("journalItalic"), QStringLiteral("format-text-italic")},
            {QStringLiteral("journalUnderline"), QStringLiteral("format-text-underline")},
            {QStringLiteral("journalStrike"), QStringLiteral("format-text-strikethrough")},
            {QStringLiteral("journalColor"), QStringLiteral("format-text-color")},
            {QStringLiteral("journalBullets"), QStringLiteral("format-list-unordered")},
            {QStringLiteral("journalNumbers"), QStringLiteral("format-list-ordered")},
            {QStringLiteral("journalOutdent"), QStringLiteral("format-indent-less")},
            {QStringLiteral("journalIndent"), QStringLiteral("format-indent-more")},
            {QStringLiteral("journalPicture"), QStringLiteral("insert-image")},
            {QStringLiteral("journalTable"), QStringLiteral("insert-table")},
            {QStringLiteral("journalLink"), QStringLiteral("insert-link")},
        };
        a->setIcon(QIcon::fromTheme(icons.value(name)));
        // The key is shown in the user's own notation, such as "Bold (Ctrl+B)"; an action without
        // one keeps the tooltip Qt derives from its text.
        if (!key.isEmpty())
            a->setToolTip(
                QStringLiteral("%1 (%2)").arg(text, key.toString(QKeySequence::NativeText)));
        a->setObjectName(name);
        a->setShortcut(key);
        // Shortcuts act while the journal (or the bar) has the focus, not on other pages.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // The toolbar already holds the action, but the shortcut's context covers only widgets
        // that hold it and their children. Without this line the keys would be dead while the user
        // types in the journal.
        journal->addAction(a);
        a->setCheckable(checkable);
        return a;
    };
    boldAction =
        add(QStringLiteral("journalBold"), JournalFormatBar::tr("Bold"), QKeySequence::Bold, true);
    italicAction = add(QStringLiteral("journalItalic"), JournalFormatBar::tr("Italic"),
                       QKeySequence::Italic, true);
    underlineAction = add(QStringLiteral("journalUnderline"), JournalFormatBar::tr("Underline"),
                          QKeySequence::Underline, true);
    strikeAction = add(QStringLiteral("journalStrike"), JournalFormatBar::tr("Strike-through"),
                       QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_X), true);
    sizeBox = new QComboBox(this);
    sizeBox->setObjectName(QStringLiteral("journalFontSize"));
    sizeBox->setEditable(true);
    // Takes focus on a click but not by Tab, so moving through the window with the keyboard does
    // not stop in the size box.
    sizeBox->setFocusPolicy(Qt::ClickFocus);
    sizeBox->setAccessibleName(JournalFormatBar::tr("Font size"));
    sizeBox->setToolTip(JournalFormatBar::tr("Font size"));
    sizeBox->lineEdit()->setAccessibleName(JournalFormatBar::tr("Font size"));
    // These are only suggestions: the box is editable, and a typed size goes to setFontSize() as
    // well.
    for (int pt : {8, 9, 10, 11, 12, 14, 16, 18, 24, 36, 48})
        sizeBox->addItem(QString::number(pt));
    addWidget(sizeBox);
    colorAction = add(QStringLiteral("journalColor"), JournalFormatBar::tr("Colour..."), {}, false);
    addSeparator();
    bulletAction = add(QStringLiteral("journalBullets"), JournalFormatBar::tr("Bulleted List"),
                       QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_8), true);
    numberAction = add(QStringLiteral("journalNumbers"), JournalFormatBar::tr("Numbered List"),
                       QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_7), true);
    outdentAction = add(QStringLiteral("journalOutdent"), JournalFormatBar::tr("Outdent"),
                        QKeySequence(Qt::CTRL | Qt::Key_BracketLeft), false);
    indentAction = add(QStringLiteral("journalIndent"), JournalFormatBar::tr("Indent"),
                       QKeySequence(Qt::CTRL | Qt::Key_BracketRight), false);
    addSeparator();
    pictureAction =
        add(QStringLiteral("journalPicture"), JournalFormatBar::tr("Insert Picture..."), {}, false);
    tableAction =
        add(QStringLiteral("journalTable"), JournalFormatBar::tr("Insert Table..."), {}, false);
    linkAction = add(QStringLiteral("journalLink"), JournalFormatBar::tr("Insert Link..."),
                     QKeySequence(Qt::CTRL | Qt::Key_K), false);
    addSeparator();
    // QTextEdit has Undo and Redo on its own keys already; these are the buttons.
    undoAction =
        addAction(QIcon::fromTheme(QStringLiteral("edit-undo")), JournalFormatBar::tr("Undo"));
    undoAction->setObjectName(QStringLiteral("journalUndo"));
    redoAction =
        addAction(QIcon::fromTheme(QStringLiteral("edit-redo")), JournalFormatBar::tr("Redo"));
    redoAction->setObjectName(QStringLiteral("journalRedo"));
    // The button that shows the commands a narrow window has no room for.
    if (auto *more = findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"))) {
        more->setAccessibleName(JournalFormatBar::tr("More Formatting"));
        more->setToolTip(JournalFormatBar::tr("More Formatting"));
    }

    // The handlers listen to triggered, not toggled: setChecked() in updateFromCursor() sends
    // toggled only. With toggled, merely moving the cursor into bold text would write formatting
    // back into the journal.
    connect(boldAction, &QAction::triggered, this, [this](bool on) {
        QTextCharFormat f;
        f.setFontWeight(on ? QFont::Bold : QFont::Normal);
        mergeFormat(f);
    });
    connect(italicAction, &QAction::triggered, this, [this](bool on) {
        QTextCharFormat f;
        f.setFontItalic(on);
        mergeFormat(f);
    });
    connect(underlineAction, &QAction::triggered, this, [this](bool on) {
        QTextCharFormat f;
        f.setFontUnderline(on);
        mergeFormat(f);
    });
    connect(strikeAction, &QAction::triggered, this, [this](bool on) {
        QTextCharFormat f;
        f.setFontStrikeOut(on);
        mergeFormat(f);
    });
    // textActivated comes from the user choosing or entering a size, not from the setEditText() in
    // updateFromCursor(). Text that is no plain number, such as "12 pt", is ignored.
    connect(sizeBox, &QComboBox::textActivated, this, [this](const QString &text) {
        bool ok = false;
        const double pt = text.toDouble(&ok);
        if (ok)
            setFontSize(pt);
    });
    connect(colorAction, &QAction::triggered, this, &JournalFormatBar::chooseTextColor);
    connect(bulletAction, &QAction::triggered, this,
            [this] { toggleList(QTextListFormat::ListDisc); });
    connect(numberAction, &QAction::triggered, this,
            [this] { toggleList(QTextListFormat::ListDecimal); });
    connect(indentAction, &QAction::triggered, this, [this] { indent(1); });
    connect(outdentAction, &QAction::triggered, this, [this] { indent(-1); });
    connect(pictureAction, &QAction::triggered, this, &JournalFormatBar::insertPicture);
    connect(tableAction, &QAction::triggered, this, &JournalFormatBar::insertTable);
    connect(linkAction, &QAction::triggered, this, &JournalFormatBar::insertLink);
    connect(undoAction, &QAction::triggered, journal, &QTextEdit::undo);
    connect(redoAction, &QAction::triggered, journal, &QTextEdit::redo);
    // These signals report changes only, so the state at construction is read from the document
    // below.
    connect(journal, &QTextEdit::undoAvailable, undoAction, &QAction::setEnabled);
    connect(journal, &QTextEdit::redoAvailable, redoAction, &QAction::setEnabled);
    undoAction->setEnabled(journal->document()->isUndoAvailable());
    redoAction->setEnabled(journal->document()->isRedoAvailable());
    // Both signals are needed. Pressing Bold without a selection changes the format but not the
    // position; moving from a list item to a plain paragraph may change the position but not the
    // character format.
    connect(journal, &QTextEdit::currentCharFormatChanged, this,
            &JournalFormatBar::updateFromCursor);
    connect(journal, &QTextEdit::cursorPositionChanged, this, &JournalFormatBar::updateFromCursor);
    // Neither signal has fired yet, so the first state of the buttons is set by hand.
    updateFromCursor();
}

// Merges only the properties set in the given format, so making a word bold keeps its size and
// colour. Callers should therefore pass a fresh format holding just what is to change.
void JournalFormatBar::mergeFormat(const QTextCharFormat &format)
{
    if (!m_journal)
        return;
    // Without a selection the format goes on the word at the cursor, as word processors do,
    // and on what is typed next.
    QTextCursor cursor = m_journal->textCursor();
    if (!cursor.hasSelection()) {
        QTextCursor word = cursor;
        word.select(QTextCursor::WordUnderCursor);
        // The cursor must be strictly inside the word. In a word from 3 to 8 a cursor at 5 formats
        // the whole word; at 3 or 8 only the text typed next is affected.
        if (word.hasSelection() && word.selectionStart() < cursor.position() &&
            word.selectionEnd() > cursor.position())
            word.mergeCharFormat(format);
    }
    // On the selection when there is one (one undo step), and on what is typed next.
    m_journal->mergeCurrentCharFormat(format);
    // A click into the size box moves the focus there; handing it back lets the user go on typing
    // in the journal.
    m_journal->setFocus(Qt::OtherFocusReason);
}

void JournalFormatBar::setFontSize(double points)
{
    // Zero, negative sizes and sizes above 1638 are dropped without a message, and the text keeps
    // its size. Fractions such as 10.5 pass.
    if (points <= 0 || points > 1638)
        return;
    QTextCharFormat f;
    f.setFontPointSize(points);
    mergeFormat(f);
}

void JournalFormatBar::chooseTextColor()
{
    // An empty std::function would throw when called, so a chooser that has been cleared simply
    // turns the command off.
    if (!m_journal || !chooseColor)
        return;
    const QColor c = chooseColor(m_journal->textColor(), window());
    if (!c.isValid())
        return;
    QTextCharFormat f;
    f.setForeground(c);
    mergeFormat(f);
}

namespace {

// Splits list styles into two families: these three, and everything else, which counts as
// numbered. toggleList() compares families rather than exact styles, so a circle item belongs to
// the bullet button just as a disc does.
bool isBulleted(QTextListFormat::Style style)
{
    return style == QTextListFormat::ListDisc || style == QTextListFormat::ListCircle ||
           style == QTextListFormat::ListSquare;
}

// The marker of a new level of a list: discs, then circles; numbers, then letters.
QTextListFormat::Style styleForLevel(QTextListFormat::Style style, int level)
{
    // The family of the old style is kept and only the marker changes. A numbered item going from
    // level 1 to 2 gets letters and keeps them at level 3; back at level 1 it gets numbers again.
    if (isBulleted(style))
        return level == 1 ? QTextListFormat::ListDisc : QTextListFormat::ListCircle;
    return level == 1 ? QTextListFormat::ListDecimal : QTextListFormat::ListLowerAlpha;
}

} // namespace

// Three cases, decided by the list at the cursor: the same family ends the list for the selected
// paragraphs, the other family restyles it, and no list creates one. The edit block makes each a
// single undo step.
void JournalFormatBar::toggleList(int style)
{
    if (!m_journal)
        return;
    QTextCursor cursor = m_journal->textCursor();
    cursor.beginEditBlock();
    QTextList *list = cursor.currentList();
    if (list && isBulleted(list->format().style()) == isBulleted(QTextListFormat::Style(style))) {
        // The same button again ends the list for these paragraphs, at any level: the
        // bullets of an indented item are the same button's.
        QTextBlock block = m_journal->document()->findBlock(cursor.selectionStart());
        // Without a selection start and end are the same position, so only the paragraph at the
        // cursor leaves the list.
        const QTextBlock last = m_journal->document()->findBlock(cursor.selectionEnd());
        while (block.isValid()) {
            // Asked anew for each paragraph, since a selection can span several lists or levels
            // and plain paragraphs in between.
            if (QTextList *l = block.textList())
                l->remove(block);
            QTextCursor c(block);
            // Read only after remove(), which changes this format: it cuts the tie to the list and
            // adds the list's indent to the paragraph. A copy taken earlier would put the
            // paragraph back into the list when set.
            QTextBlockFormat bf = block.blockFormat();
            // Clears the indent that remove() handed over, so the paragraph returns to the margin
            // instead of staying shifted in.
            bf.setIndent(0);
            c.setBlockFormat(bf);
            // The last paragraph is handled before the loop stops; without this test it would run
            // on to the end of the document.
            if (block == last)
                break;
            block = block.next();
        }
    } else if (list) {
        // Changes the whole list, not just the selected items, and starts from its present format
        // to keep the indent. Other levels are lists of their own and keep their markers.
        QTextListFormat lf = list->format();
        lf.setStyle(QTextListFormat::Style(style));
        list->setFormat(lf);
    } else {
        QTextListFormat lf;
        lf.setStyle(QTextListFormat::Style(style));
        // Indent 1 is the top level, the lowest that indent() allows.
        lf.setIndent(1);
        cursor.createList(lf);
    }
    cursor.endEditBlock();
    // Called directly because joining or leaving a list is a change of neither cursor position nor
    // character format, the two events that normally refresh the buttons.
    updateFromCursor();
}

// Has two separate meanings: inside a list it changes the item's level, elsewhere it shifts the
// paragraph's left margin.
void JournalFormatBar::indent(int steps)
{
    if (!m_journal)
        return;
    QTextCursor cursor = m_journal->textCursor();
    cursor.beginEditBlock();
    if (QTextList *list = cursor.currentList()) {
        // A list item moves between the levels of one list: it joins the items of its new
        // level just before it (continuing their numbering), else starts that level.
        QTextListFormat lf = list->format();
        // Levels run from 1 to 9. Outdent at level 1 gives 0, clamped back to 1, so nothing
        // happens below: an item leaves its list through toggleList(), not by outdenting.
        const int level = std::clamp(lf.indent() + steps, 1, 9);
        if (level != lf.indent()) {
            QTextBlock block = cursor.block();
            QTextList *join = nullptr;
            // Walks back past deeper items to find a list to join. Moving an item from level 3 to
            // 2 after items at levels 2 and 3 skips the 3 and joins the 2. Moving one from 1 to 2
            // straight after a level 1 item stops there at once, and a new list is started.
            for (QTextBlock b = block.previous(); b.isValid(); b = b.previous()) {
                QTextList *l = b.textList();
                if (!l || l->format().indent() < level)
                    break; // out of the list, or up at a parent above the new level
                if (l->format().indent() == level) {
                    join = l;
                    break;
                }
            }
            if (join) {
                join->add(block);
            } else {
                // lf is a copy, so the list the item comes from keeps its indent and style;
                // createList() then moves the item into a new list with the changed ones.
                lf.setIndent(level);
                lf.setStyle(styleForLevel(lf.style(), level));
                cursor.createList(lf);
            }
        }
    } else {
        QTextBlockFormat bf = cursor.blockFormat();
        // Each step is 36 units and the margin stops at 0: outdenting from 20 gives 0, not -16.
        // This is the margin, not the block indent that toggleList() clears, so the two do not
        // disturb each other.
        bf.setLeftMargin(std::max(0.0, bf.leftMargin() + steps * 36.0));
        cursor.setBlockFormat(bf);
    }
    cursor.endEditBlock();
}

void JournalFormatBar::insertPicture()
{
    if (!m_journal || !choosePictureFile)
        return;
    const QString path = choosePictureFile(window());
    if (path.isEmpty())
        return;
    QFile file(path);
    // The file is opened before the journal is touched, so a failure shows its reason and leaves
    // the text unchanged.
    if (!file.open(QIODevice::ReadOnly)) {
        QMessageBox box(QMessageBox::Warning, JournalFormatBar::tr("Insert Picture"),
                        JournalFormatBar::tr("\"%1\" could not be read: %2")
                            .arg(QFileInfo(path).fileName(), file.errorString()),
                        QMessageBox::Ok, window());
        // The message contains a file name, which could look like markup; as plain text it is
        // shown literally.
        box.setTextFormat(Qt::PlainText);
        box.exec();
        return;
    }
    QTextCursor cursor = m_journal->textCursor();
    // Passes the complete content and the bare file name, without its folder. The type is not
    // checked here, and the dialog's "All files" filter lets other files through.
    rtf::insertAttachment(cursor, file.readAll(), QFileInfo(path).fileName());
    m_journal->setTextCursor(cursor);
}

void JournalFormatBar::insertTable()
{
    if (!m_journal || !askTableSize)
        return;
    const QSize size = askTableSize(window());
    // Catches the cancelled dialog, whose size is -1 by -1, as well as a zero from a replaced
    // askTableSize.
    if (size.width() < 1 || size.height() < 1)
        return;
    QTextTableFormat tf;
    tf.setBorder(1);
    tf.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    tf.setBorderCollapse(true);
    tf.setCellPadding(3);
    tf.setCellSpacing(0);
    QTextCursor cursor = m_journal->textCursor();
    // insertTable() wants rows first, while the size holds columns as its width: 3 x 2 makes 2
    // rows of 3 columns. The upper limits are applied again because askTableSize can be replaced
    // by a function without them.
    cursor.insertTable(std::min(size.height(), 500), std::min(size.width(), 50), tf);
    // insertTable() leaves the cursor in the first cell; passing it on lets the user start typing
    // there.
    m_journal->setTextCursor(cursor);
}

void JournalFormatBar::insertLink()
{
    if (!m_journal || !askLinkTarget)
        return;
    QTextCursor cursor = m_journal->textCursor();
    // Offers the address of the link at the cursor for editing; outside a link this is empty.
    const QString current = cursor.charFormat().anchorHref();
    const QString target = askLinkTarget(current, window());
    if (target.isEmpty())
        return;
    // Completes what was typed, for instance a bare host name gets a scheme. The completed form
    // becomes the link's address, while inserted text shows what the user typed.
    const QUrl url = QUrl::fromUserInput(target);
    if (!url.isValid())
        return;
    QTextCharFormat link;
    link.setAnchor(true);
    link.setAnchorHref(url.toString());
    // The usual link blue on a light journal; on a dark one (a dark theme) the theme's link
    // colour, as the blue would not read there.
    const QPalette palette = m_journal->palette();
    link.setForeground(palette.color(QPalette::Base).lightness() >= 128
                           ? QColor(0, 0, 238)
                           : palette.color(QPalette::Link));
    link.setFontUnderline(true);
    cursor.beginEditBlock();
    if (cursor.hasSelection()) {
        // Only the link properties are merged, so the selected words keep their text, size and
        // weight.
        cursor.mergeCharFormat(link);
    } else {
        const QTextCharFormat before = cursor.charFormat();
        QTextCharFormat shown = before;
        shown.merge(link);
        cursor.insertText(target, shown);
        // Typing goes on without the link.
        QTextCharFormat after = before;
        // The format before the insertion can itself come from a link, so the anchor is cleared
        // explicitly and not just left out.
        after.setAnchor(false);
        after.setAnchorHref(QString());
        // Must come before setCurrentCharFormat(): setting the cursor makes the journal take up
        // the format at the new position, which is the link's, and would undo the change.
        m_journal->setTextCursor(cursor);
        m_journal->setCurrentCharFormat(after);
    }
    cursor.endEditBlock();
}

// Only reads the journal and writes to the bar. Its setChecked() and setEditText() calls do not
// set off the handlers that edit text, so there is no loop between the two.
void JournalFormatBar::updateFromCursor()
{
    if (!m_journal)
        return;
    const QTextCharFormat f = m_journal->currentCharFormat();
    // Weights from DemiBold up show as bold, although the button itself sets only Bold or Normal.
    boldAction->setChecked(f.fontWeight() >= QFont::DemiBold);
    italicAction->setChecked(f.fontItalic());
    underlineAction->setChecked(f.fontUnderline());
    strikeAction->setChecked(f.fontStrikeOut());
    // Text without a size of its own is drawn in the document's default font, so that size is
    // shown.
    const double pt = f.hasProperty(QTextFormat::FontPointSize)
                          ? f.fontPointSize()
                          : m_journal->document()->defaultFont().pointSizeF();
    // A default font set in pixels reports -1 points, and the box then keeps its old text. While
    // the box has the focus it is left alone, so a half-typed size is not overwritten.
    if (pt > 0 && !sizeBox->hasFocus())
        sizeBox->setEditText(QString::number(pt));
    const QTextList *list = m_journal->textCursor().currentList();
    const QTextListFormat::Style style =
        list ? list->format().style() : QTextListFormat::ListStyleUndefined;
    bulletAction->setChecked(style == QTextListFormat::ListDisc ||
                             style == QTextListFormat::ListCircle ||
                             style == QTextListFormat::ListSquare);
    // Any list that is not bulleted counts as numbered, letters included, matching isBulleted().
    // Outside a list both buttons are off.
    numberAction->setChecked(list && !bulletAction->isChecked());
}
