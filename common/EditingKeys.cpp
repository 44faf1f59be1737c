// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/EditingKeys.h"

#include "common/Drawer.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QTextEdit>

namespace {

// How a widget takes typing. None also stands for a null widget, a read-only field and a combo box
// whose text cannot be edited; Text adds the keys of kTextKeys to those of kLineKeys.
enum class Field { None, Line, Text };

Field fieldKind(const QWidget *w)
{
    if (!w)
        return Field::None;
    if (const auto *line = qobject_cast<const QLineEdit *>(w))
        return line->isReadOnly() ? Field::None : Field::Line;
    // An editable combo box or a spin box holds the keyboard focus itself, on behalf of its inner
    // line edit, so key events name it and not a QLineEdit.
    if (const auto *combo = qobject_cast<const QComboBox *>(w))
        return combo->isEditable() ? Field::Line : Field::None;
    if (const auto *spin = qobject_cast<const QAbstractSpinBox *>(w))
        return spin->isReadOnly() ? Field::None : Field::Line;
    if (const auto *text = qobject_cast<const QTextEdit *>(w))
        return text->isReadOnly() ? Field::None : Field::Text;
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(w))
        return plain->isReadOnly() ? Field::None : Field::Text;
    return Field::None;
}

// The keys every text field edits with, and those only a field of several lines uses.
constexpr QKeySequence::StandardKey kLineKeys[] = {
    QKeySequence::Backspace,
    QKeySequence::Delete,
    QKeySequence::DeleteStartOfWord,
    QKeySequence::DeleteEndOfWord,
    QKeySequence::DeleteEndOfLine,
    QKeySequence::DeleteCompleteLine,
    QKeySequence::Undo,
    QKeySequence::Redo,
    QKeySequence::Cut,
    QKeySequence::Copy,
    QKeySequence::Paste,
    QKeySequence::SelectAll,
    QKeySequence::Deselect,
    QKeySequence::MoveToNextChar,
    QKeySequence::MoveToPreviousChar,
    QKeySequence::MoveToNextWord,
    QKeySequence::MoveToPreviousWord,
    QKeySequence::MoveToStartOfLine,
    QKeySequence::MoveToEndOfLine,
    QKeySequence::SelectNextChar,
    QKeySequence::SelectPreviousChar,
    QKeySequence::SelectNextWord,
    QKeySequence::SelectPreviousWord,
    QKeySequence::SelectStartOfLine,
    QKeySequence::SelectEndOfLine,
};
// Kept apart so that a one-line field leaves these keys to shortcuts: Down (MoveToNextLine) is
// claimed for a QTextEdit but not for a QLineEdit.
constexpr QKeySequence::StandardKey kTextKeys[] = {
    QKeySequence::MoveToNextLine,           QKeySequence::MoveToPreviousLine,
    QKeySequence::MoveToStartOfBlock,       QKeySequence::MoveToEndOfBlock,
    QKeySequence::MoveToStartOfDocument,    QKeySequence::MoveToEndOfDocument,
    QKeySequence::SelectNextLine,           QKeySequence::SelectPreviousLine,
    QKeySequence::SelectStartOfBlock,       QKeySequence::SelectEndOfBlock,
    QKeySequence::SelectStartOfDocument,    QKeySequence::SelectEndOfDocument,
    QKeySequence::InsertParagraphSeparator, QKeySequence::InsertLineSeparator,
};

// The press of Escape in the drawer: its editor's Cancel button, when one is shown.
QPushButton *cancelButtonIn(Drawer *drawer)
{
    // Searches just the page on show, because findChildren() descends through the whole tree and
    // would also find buttons of the stack's other pages.
    QWidget *view = drawer->stack() ? drawer->stack()->currentWidget() : nullptr;
    if (!view)
        return nullptr;
    // isVisible() needs the button's ancestors to be shown too, so a hidden drawer gives nullptr.
    for (QPushButton *b : view->findChildren<QPushButton *>())
        if (b->objectName().endsWith(QLatin1String("CancelButton")) && b->isVisible())
            return b;
    return nullptr;
}

// An event filter on the application, so it sees a key before the widget does. It is a child of
// the window and is deleted with it.
class EditingKeys : public QObject
{
public:
    EditingKeys(QWidget *window, QAction *deleteItem, const QList<QAbstractItemView *> &tables)
        : QObject(window), m_deleteItem(deleteItem)
    {
        qApp->installEventFilter(this);
        for (QAbstractItemView *table : tables)
            if (table)
                table->installEventFilter(this);
    }
    // Runs while the window is being destroyed, so the window has to go before the QApplication:
    // qApp is null afterwards.
    ~EditingKeys() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Qt sends ShortcutOverride to the focused widget before it tries the shortcuts. Accepting
        // it makes Qt skip them and deliver the key as an ordinary KeyPress.
        if (event->type() == QEvent::ShortcutOverride) {
            // In every window of the program: also the Projects window's Delete must not take
            // the key from a name being edited.
            auto *widget = qobject_cast<QWidget *>(watched);
            if (widget && textFieldClaims(widget, *static_cast<QKeyEvent *>(event)))
                event->accept();
            // The accepted mark is what tells Qt; returning false lets the event still travel on
            // to the widget.
            return false;
        }
        if (event->type() == QEvent::KeyPress) {
            auto *table = qobject_cast<QAbstractItemView *>(watched);
            const auto *key = static_cast<QKeyEvent *>(event);
            // The keypad's Del counts as Delete, hence the masked modifier, while Shift+Delete or
            // Ctrl+Delete does not. With no current item or a disabled action the key passes
            // through to the table.
            if (table && m_deleteItem && key->key() == Qt::Key_Delete &&
                (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
                table->currentIndex().isValid() && m_deleteItem->isEnabled()) {
                m_deleteItem->trigger();
                // Consumes the key, so the table does not handle it as well.
                return true;
            }
        }
        return false;
    }

private:
    // Becomes null if the action is deleted first, and Delete then passes through.
    QPointer<QAction> m_deleteItem;
};

} // namespace

// On Linux, Ctrl+Backspace matches DeleteStartOfWord in kLineKeys, so both kinds of field claim
// it; Ctrl+End matches MoveToEndOfDocument in kTextKeys, so only a Text field does. A plain letter
// matches neither table and gives false.
bool textFieldClaims(const QWidget *field, const QKeyEvent &key)
{
    const Field kind = fieldKind(field);
    if (kind == Field::None)
        return false;
    // Return and Enter, with any modifier, end a line's input (the editor's default button)
    // or break a line of text.
    if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter)
        return true;
    for (QKeySequence::StandardKey standard : kLineKeys)
        if (key.matches(standard))
            return true;
    if (kind == Field::Text)
        for (QKeySequence::StandardKey standard : kTextKeys)
            if (key.matches(standard))
                return true;
    return false;
}

void installEditingKeys(QWidget *window, QAction *deleteItem,
                        const QList<QAbstractItemView *> &itemTables, Drawer *drawer)
{
    new EditingKeys(window, deleteItem, itemTables);
    if (!drawer)
        return;
    // Install this once per drawer: a second Escape shortcut here would make the key ambiguous,
    // and Qt then does not emit activated.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), drawer);
    // Escape acts only while the focus is in the drawer or a widget inside it.
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(escape, &QShortcut::activated, drawer, [drawer] {
        // Looked up at each press, since the drawer's current page can change.
        if (QPushButton *cancel = cancelButtonIn(drawer); cancel && cancel->isEnabled())
            cancel->click();
    });
}
