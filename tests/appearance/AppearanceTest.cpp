// SPDX-License-Identifier: GPL-3.0-or-later
#include "DarkPalette.h"
#include "GuiDriver.h"
#include "TestSupport.h"
#include "app/AboutDialog.h"
#include "app/HelpWindow.h"
#include "app/MainWindow.h"
#include "app/PreferencesDialog.h"
#include "calendar/CalendarSyncDialog.h"
#include "calendar/SecretStore.h"
#include "common/Drawer.h"
#include "formats/rtf/RtfAttachment.h"
#include "journal/JournalFormatBar.h"
#include "projects/ProjectsWindow.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QHash>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleFactory>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextEdit>
#include <QToolButton>
#include <QUrl>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>

// Every window as a dark desktop theme and a 200 % screen show it. This binary draws at twice
// the pixel density, as a 200 % desktop does; the setting has to be in place before main()
// creates the application.
namespace {

// The lambda runs while the statics of this file are initialised, which is why a constant that
// nobody reads carries the call. DarkDesktop::SetUp checks that the factor took effect.
[[maybe_unused]] const bool kDoubleDensity = [] {
    qputenv("QT_SCALE_FACTOR", "2");
    return true;
}();

using testsupport::darkPalette;

// Relative luminance as WCAG defines it: each sRGB channel is made linear, then weighted by its
// share in perceived brightness. White gives 0.2126 + 0.7152 + 0.0722 = 1, black gives 0.
double luminance(const QColor &c)
{
    auto channel = [](double v) {
        // Close to black the curve is a straight line, above that a power: 0.5 becomes ((0.5 +
        // 0.055) / 1.055)^2.4, about 0.214.
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// The contrast ratio of two colours, 1 (none) to 21 (black on white).
double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter. White and
    // black give 1.05 / 0.05 = 21, and the 0.05 keeps the division defined for black.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Body text reads at 4.5:1 and more.
constexpr double kReadable = 4.5;

QString describe(const QWidget *w)
{
    // The form is "name Class", and the AppearanceWalk test matches on it, as in "pale QLabel".
    return (w->objectName().isEmpty() ? QStringLiteral("(unnamed)") : w->objectName()) +
           QLatin1Char(' ') + QLatin1String(w->metaObject()->className());
}

// The widgets under root that the user sees, root among them.
QList<QWidget *> shownWidgets(QWidget *root)
{
    // Root goes in unchecked, because findChildren returns only what lies below it.
    QList<QWidget *> shown{root};
    // isVisible is false as soon as an ancestor is hidden, so the pages behind the current tab
    // drop out here.
    for (QWidget *w : root->findChildren<QWidget *>())
        if (w->isVisible() && w->width() > 0 && w->height() > 0)
            shown << w;
    return shown;
}

// Parts Qt builds inside a control (a spin box's field, a combo box's list, a field's clear
// button) go with it.
bool isInsideAControl(const QWidget *w)
{
    // The walk starts at the parent, so a control does not count as being inside itself: a spin
    // box is examined, the line edit within it is not.
    for (const QWidget *p = w->parentWidget(); p; p = p->parentWidget())
        if (qobject_cast<const QAbstractSpinBox *>(p) || qobject_cast<const QComboBox *>(p) ||
            qobject_cast<const QLineEdit *>(p))
            return true;
    return false;
}

// The palette role a widget draws its text in, or none when it shows no text of its own.
std::optional<QPalette::ColorRole> textRole(const QWidget *w)
{
    if (isInsideAControl(w))
        return std::nullopt;
    // A label that holds a picture has no text to judge. For the others the label's own foreground
    // role counts, since it can be set per widget.
    if (auto *label = qobject_cast<const QLabel *>(w))
        return label->text().isEmpty() || !label->pixmap().isNull()
                   ? std::nullopt
                   : std::optional(label->foregroundRole());
    // Check boxes and radio buttons are QAbstractButtons as well, so this case has to come before
    // the next one, which would give them the ButtonText role.
    if (qobject_cast<const QCheckBox *>(w) || qobject_cast<const QRadioButton *>(w))
        return QPalette::WindowText;
    if (auto *button = qobject_cast<const QAbstractButton *>(w))
        return button->text().isEmpty() ? std::nullopt : std::optional(QPalette::ButtonText);
    // An editable combo box shows its text in an entry field, a fixed one on a face like a
    // button's, so the two use different roles.
    if (auto *combo = qobject_cast<const QComboBox *>(w))
        return combo->isEditable() ? QPalette::Text : QPalette::ButtonText;
    if (qobject_cast<const QLineEdit *>(w) || qobject_cast<const QAbstractSpinBox *>(w))
        return QPalette::Text;
    // A QTextEdit would end up here too, but unreadableTexts deals with text views before it asks
    // for a role.
    return std::nullopt;
}

// The colour that covers most of a rectangle of the picture: what the text sits on.
QColor mostCommonColour(const QImage &shot, const QRect &logical)
{
    // The rectangle comes in logical pixels while the picture counts device pixels: at a ratio of
    // 2, a 100x30 area at (10, 20) becomes 200x60 at (20, 40). Clipping to the picture keeps
    // pixel() in range for widgets that stick out of it.
    const qreal dpr = shot.devicePixelRatio();
    const QRect area =
        QRect(logical.topLeft() * dpr, logical.size() * dpr).intersected(shot.rect());
    QHash<QRgb, int> counts;
    // Every second pixel in both directions is a quarter of the work, and the background still far
    // outnumbers the glyphs drawn on it.
    for (int y = area.top(); y <= area.bottom(); y += 2)
        for (int x = area.left(); x <= area.right(); x += 2)
            ++counts[shot.pixel(x, y)];
    QRgb best = 0;
    // Starting at -1 lets the first count win. If the area is empty, best stays 0 and the result
    // is opaque black, since fromRgb ignores the alpha.
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            best = it.key();
            most = it.value();
        }
    return QColor::fromRgb(best);
}

// Every shown text that would not read: the widget's text colour against what is painted
// under it, and in text views each run of text against its own or the view's background.
QStringList unreadableTexts(QWidget *root)
{
    QStringList found;
    // One picture of the whole root serves all its widgets, so a widget that paints no background
    // is judged against what its parents paint there.
    const QImage shot = root->grab().toImage();
    for (QWidget *w : shownWidgets(root)) {
        // Greyed text of disabled widgets is not held to the ratio.
        if (!w->isEnabled())
            continue;
        if (auto *view = qobject_cast<QTextEdit *>(w)) {
            const QColor text = view->palette().color(QPalette::Text);
            const QColor base = view->palette().color(QPalette::Base);
            // A colour that the format leaves unset falls back to the view's own. A run with
            // nothing but a light background is therefore checked with the view's text colour on
            // it, which is how a light mark under light text is found.
            auto check = [&](const QTextCharFormat &format, const QString &what) {
                const QColor fg =
                    format.foreground().style() == Qt::NoBrush ? text : format.foreground().color();
                const QColor bg =
                    format.background().style() == Qt::NoBrush ? base : format.background().color();
                if (contrast(fg, bg) < kReadable)
                    found << describe(w) + QStringLiteral(": ") + what + QStringLiteral(" ") +
                                 fg.name() + QStringLiteral(" on ") + bg.name();
            };
            // A document is a chain of blocks, and a block is a chain of fragments with one format
            // each. Fragments of white space alone are passed over, as they draw no glyphs.
            for (QTextBlock b = view->document()->begin(); b.isValid(); b = b.next())
                for (auto it = b.begin(); !it.atEnd(); ++it)
                    if (!it.fragment().text().trimmed().isEmpty())
                        check(it.fragment().charFormat(),
                              QStringLiteral("\"%1\"").arg(it.fragment().text()));
            // Extra selections are painted over the document without being part of it, so the walk
            // through the fragments does not meet them.
            for (const QTextEdit::ExtraSelection &mark : view->extraSelections())
                check(mark.format, QStringLiteral("mark \"%1\"").arg(mark.cursor.selectedText()));
            // The viewport is measured instead of the view, which leaves out the frame and the
            // scroll bars. Looking at the pixels also catches a view painted in something other
            // than its palette's Base, for instance by a style sheet.
            const QRect inView(view->viewport()->mapTo(root, QPoint()), view->viewport()->size());
            const QColor under = mostCommonColour(shot, inView);
            if (contrast(text, under) < kReadable)
                found << describe(w) + QStringLiteral(": text ") + text.name() +
                             QStringLiteral(" on ") + under.name();
            continue;
        }
        const std::optional<QPalette::ColorRole> role = textRole(w);
        if (!role)
            continue;
        const QColor text = w->palette().color(*role);
        if (text.alpha() < 128)
            continue; // shows no text on purpose (the editors' steppers)
        // mapTo needs root to be the widget itself or an ancestor of it, which holds for whatever
        // shownWidgets returns.
        const QColor under = mostCommonColour(shot, QRect(w->mapTo(root, QPoint()), w->size()));
        if (contrast(text, under) < kReadable)
            found << describe(w) + QStringLiteral(": ") + text.name() + QStringLiteral(" on ") +
                         under.name();
    }
    return found;
}

// The columns of a table whose title or cells are wider than the column: what a cut column
// hides. The column that takes the spare width (the name) may elide a long name, as labels of
// typed text do; it is not asked to hold more than the table has room for.
QStringList cutColumns(QTableView *table)
{
    QStringList found;
    QHeaderView *header = table->horizontalHeader();
    const QAbstractItemModel *model = table->model();
    if (!model || !header->isVisible())
        return found;
    const int margin = table->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    for (int c = 0; c < model->columnCount(); ++c) {
        if (header->isSectionHidden(c) || header->sectionResizeMode(c) == QHeaderView::Stretch)
            continue;
        const QString title = model->headerData(c, Qt::Horizontal).toString();
        const int titleNeeds = header->fontMetrics().horizontalAdvance(title) + 2 * margin;
        const int cellsNeed = static_cast<QAbstractItemView *>(table)->sizeHintForColumn(c);
        const int needed = std::max(titleNeeds, cellsNeed);
        if (header->sectionSize(c) < needed)
            found << describe(table) + QStringLiteral(" column \"%1\" %2 wide, needs %3")
                                           .arg(title)
                                           .arg(header->sectionSize(c))
                                           .arg(needed);
    }
    return found;
}

// Every shown text that does not fit its widget, and every picture drawn for fewer pixels
// than the screen has.
QStringList cutTextsAndBlurredPictures(QWidget *root)
{
    QStringList found;
    const qreal dpr = root->devicePixelRatioF();
    const QSize iconSize(32, 32);
    if (!root->windowIcon().isNull() &&
        root->windowIcon().pixmap(iconSize, dpr).width() < iconSize.width() * dpr)
        found << describe(root) + QStringLiteral(": window icon");
    for (QWidget *w : shownWidgets(root)) {
        if (isInsideAControl(w))
            continue;
        if (auto *label = qobject_cast<QLabel *>(w)) {
            if (!label->pixmap().isNull()) {
                const QPixmap pixmap = label->pixmap();
                if (pixmap.devicePixelRatio() < dpr)
                    found << describe(w) +
                                 QStringLiteral(": picture at %1x").arg(pixmap.devicePixelRatio());
                continue;
            }
            // Labels that show what the user typed elide it on purpose.
            if (label->text().isEmpty() ||
                label->sizePolicy().horizontalPolicy() == QSizePolicy::Ignored)
                continue;
            const QSize needed = label->wordWrap()
                                     ? QSize(label->width(), label->heightForWidth(label->width()))
                                     : label->sizeHint();
            if (needed.width() > label->width() || needed.height() > label->height())
                found << describe(w) + QStringLiteral(" \"%1\" %2x%3, needs %4x%5")
                                           .arg(label->text())
                                           .arg(label->width())
                                           .arg(label->height())
                                           .arg(needed.width())
                                           .arg(needed.height());
        } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            if (!button->icon().isNull() && button->icon().pixmap(button->iconSize(), dpr).width() <
                                                button->iconSize().width() * dpr)
                found << describe(w) + QStringLiteral(": icon at 1x");
            if (!button->text().isEmpty() && button->sizeHint().width() > button->width())
                found << describe(w) + QStringLiteral(" \"%1\" %2 wide, needs %3")
                                           .arg(button->text())
                                           .arg(button->width())
                                           .arg(button->sizeHint().width());
        } else if (auto *table = qobject_cast<QTableView *>(w)) {
            found << cutColumns(table);
        } else if (auto *field = qobject_cast<QLineEdit *>(w)) {
            // The field's text, its margins of 2 and the frame on each side.
            const int frame = field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
            const int needed =
                field->fontMetrics().horizontalAdvance(field->text()) + 2 * (2 + frame);
            if (!field->text().isEmpty() && needed > field->width())
                found << describe(w) + QStringLiteral(" \"%1\" %2 wide, needs %3")
                                           .arg(field->text())
                                           .arg(field->width())
                                           .arg(needed);
        }
    }
    return found;
}

// Layout and paint events can post further events, hence more than one round. The views are
// measured only after this, as their sizes are not final before.
void settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// Calendar passwords kept nowhere: the calendar settings find none.
class NoSecrets : public SecretStore
{
public:
    // Both methods call done before they return, so a dialog has its answer at once and no reply
    // can arrive after the scene is gone.
    void read(const QString &, ReadDone done) override { done({}, {}); }
    void write(const QString &, const QString &, WriteDone done) override { done({}); }
};

// The main window and what a view of it needs shown: the window itself, a dialog of its own.
struct Scene
{
    // The order matters, because members are destroyed from the last to the first. The dialog goes
    // while its parent window and the secrets still exist; with the window gone first, the window
    // would delete the dialog as its child and the unique_ptr would delete it again.
    MainWindow window;
    NoSecrets secrets;
    std::unique_ptr<QWidget> dialog;
};

struct View
{
    // Becomes the last part of the test's name, so it has to be unique in kViews and made of
    // letters, digits and underscores only.
    const char *name;
    // Returns the widget to examine, which the caller must not delete, or null when the view
    // cannot be found.
    std::function<QWidget *(Scene &)> show;
};

// GoogleTest finds this function through the argument's type and names the view in its messages;
// without it a failure would show the bytes of the struct.
void PrintTo(const View &view, std::ostream *os)
{
    *os << view.name;
}

// Types into a field of the drawer as the user would.
void type(Drawer *drawer, const char *field, const QString &text)
{
    if (auto *line = drawer->findChild<QLineEdit *>(QLatin1StringView(field))) {
        line->selectAll();
        QTest::keyClicks(line, text);
    }
}

// One item on each item page, added through the editors, with texts of a usual length.
void fillPages(MainWindow &window)
{
    Drawer *drawer = window.itemDrawer();
    const struct
    {
        const char *action, *name, *description, *start;
    } items[] = {
        {"actionNewExperiment", "experimentName", "experimentDescription", "experimentStartButton"},
        {"actionNewToDo", "toDoName", "toDoDescription", "toDoStartButton"},
        {"actionNewReminder", "reminderName", "reminderDescription", "reminderStartButton"},
    };
    for (const auto &item : items) {
        if (QAction *action = window.findChild<QAction *>(QLatin1StringView(item.action)))
            action->trigger();
        type(drawer, item.name, QStringLiteral("Digest pUC19"));
        type(drawer, item.description, QStringLiteral("EcoRI and HindIII, 37 °C"));
        if (QLatin1StringView(item.name) == QLatin1String("experimentName")) {
            type(drawer, "experimentHourDuration", QStringLiteral("1"));
            type(drawer, "experimentMinuteDuration", QStringLiteral("30"));
        }
        if (QLatin1StringView(item.name) == QLatin1String("reminderName")) {
            if (auto *repeat = drawer->findChild<QComboBox *>(QStringLiteral("reminderRepeat")))
                repeat->setCurrentIndex(3);
        }
        if (auto *start = drawer->findChild<QAbstractButton *>(QLatin1StringView(item.start)))
            start->click();
    }
}

QWidget *showTab(Scene &scene, int index)
{
    fillPages(scene.window);
    scene.window.show();
    auto *tabs = scene.window.findChild<QTabWidget *>(QStringLiteral("tabView"));
    if (!tabs || index >= tabs->count())
        return nullptr;
    tabs->setCurrentIndex(index);
    return &scene.window;
}

// The journal with a line of text, a link and a word found, as the find bar marks it.
QWidget *showJournal(Scene &scene)
{
    QWidget *root = showTab(scene, 4);
    auto *journal = scene.window.findChild<QTextEdit *>(QStringLiteral("labjournalTextView"));
    auto *bar = scene.window.findChild<JournalFormatBar *>(QStringLiteral("journalFormatBar"));
    auto *find = journal ? journal->findChild<QAction *>(QStringLiteral("journalFind")) : nullptr;
    // The text view, the bar and the find action are required, and the case fails without them.
    // The link action and the find field below are optional: if they are absent, the view is
    // examined without a link or a search.
    if (!journal || !bar || !find)
        return nullptr;
    journal->setFocus();
    journal->textCursor().insertText(QStringLiteral("Buffer pH 7.4 checked, see "));
    // Has to be in place before the link action is triggered below, so that the target comes from
    // here and no input is awaited.
    bar->askLinkTarget = [](const QString &, QWidget *) {
        return QStringLiteral("https://example.org/buffers");
    };
    if (QAction *link = scene.window.findChild<QAction *>(QStringLiteral("journalLink")))
        link->trigger();
    find->trigger();
    if (auto *field = scene.window.findChild<QLineEdit *>(QStringLiteral("journalFindField")))
        field->setText(QStringLiteral("buffer"));
    return root;
}

// Returns the drawer instead of the window, so only the editor and what surrounds it are examined.
// The index is a position in the drawer's stack, and kViews relies on that order.
QWidget *showDrawer(Scene &scene, int index)
{
    scene.window.show();
    Drawer *drawer = scene.window.itemDrawer();
    if (index >= drawer->stack()->count())
        return nullptr;
    drawer->setContentView(drawer->stack()->widget(index));
    drawer->open();
    return drawer;
}

// Null is passed on, so a window that was looked up in vain reaches the test as a missing view.
QWidget *showOwn(QWidget *window)
{
    if (window)
        window->show();
    return window;
}

// Serves the classes that need nothing but a parent. CalendarSyncDialog also takes a secret store
// and is therefore built in its own entry of kViews.
template <class Dialog> QWidget *showDialog(Scene &scene)
{
    scene.dialog = std::make_unique<Dialog>(&scene.window);
    return showOwn(scene.dialog.get());
}

// The table is filled before main(), but its functions run only inside a test, when the
// application that widgets need exists. An entry added here goes through each TEST_P of
// AppearanceTest.
const View kViews[] = {
    {"ExperimentsPage", [](Scene &s) { return showTab(s, 0); }},
    {"ToDoListPage", [](Scene &s) { return showTab(s, 1); }},
    {"RemindersPage", [](Scene &s) { return showTab(s, 2); }},
    {"ProtocolsPage", [](Scene &s) { return showTab(s, 3); }},
    {"LabjournalPage", showJournal},
    {"ExperimentEditor", [](Scene &s) { return showDrawer(s, 0); }},
    {"ToDoEditor", [](Scene &s) { return showDrawer(s, 1); }},
    {"ReminderEditor", [](Scene &s) { return showDrawer(s, 2); }},
    {"ProtocolEditor", [](Scene &s) { return showDrawer(s, 3); }},
    {"LabjournalDrawerView", [](Scene &s) { return showDrawer(s, 4); }},
    {"QuickEntryView", [](Scene &s) { return showDrawer(s, 5); }},
    {"ExperimentFinishedPanel",
     [](Scene &s) { return showOwn(s.window.experimentFinishedPanel()); }},
    {"ReminderDuePanel",
     [](Scene &s) {
         return showOwn(s.window.findChild<QDialog *>(QStringLiteral("reminderFinishedPanel")));
     }},
    {"ProjectsWindow", [](Scene &s) { return showOwn(s.window.projectsWindow()); }},
    {"AboutDialog", showDialog<AboutDialog>},
    {"HelpWindow", showDialog<HelpWindow>},
    {"PreferencesDialog", showDialog<PreferencesDialog>},
    {"CalendarSyncDialog",
     [](Scene &s) {
         s.dialog = std::make_unique<CalendarSyncDialog>(s.secrets, &s.window);
         return showOwn(s.dialog.get());
     }},
};

// A dark desktop on a 200 % screen, in Qt's own style.
class DarkDesktop : public testsupport::AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // At a ratio of 1 an ordinary picture would pass as sharp, so nothing is checked unless
        // the density is exactly 2.
        ASSERT_EQ(qApp->devicePixelRatio(), 2.0) << "QT_SCALE_FACTOR=2 did not take";
        // The style is remembered by name, because setStyle deletes the style object it replaces;
        // TearDown creates a new one from the name.
        m_style = QApplication::style()->name();
        m_palette = QApplication::palette();
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setPalette(darkPalette());
    }
    void TearDown() override
    {
        QApplication::setPalette(m_palette);
        QApplication::setStyle(QStyleFactory::create(m_style));
        AppTest::TearDown();
    }

private:
    QString m_style;
    QPalette m_palette;
};

class AppearanceTest : public DarkDesktop, public ::testing::WithParamInterface<View>
{
protected:
    // The view shown and laid out, or a failure when it is not there.
    QWidget *show(Scene &scene)
    {
        QWidget *root = GetParam().show(scene);
        settle();
        // ASSERT_TRUE returns without a value and so does not compile in a function that returns a
        // pointer. The failure is recorded here, and the callers skip their checks on null.
        EXPECT_TRUE(root) << GetParam().name << " not found";
        return root;
    }
};

} // namespace

TEST_P(AppearanceTest, TextReadsInADarkTheme)
{
    Scene scene;
    if (QWidget *root = show(scene)) {
        const QStringList unreadable = unreadableTexts(root);
        EXPECT_TRUE(unreadable.isEmpty()) << unreadable.join(QStringLiteral("\n")).toStdString();
    }
}

TEST_P(AppearanceTest, NothingIsCutOrBlurredAtDoubleDensity)
{
    Scene scene;
    if (QWidget *root = show(scene)) {
        const QStringList wrong = cutTextsAndBlurredPictures(root);
        EXPECT_TRUE(wrong.isEmpty()) << wrong.join(QStringLiteral("\n")).toStdString();
    }
}

// Gives one test for each pair of TEST_P and view, such as
// Windows/AppearanceTest.TextReadsInADarkTheme/AboutDialog. Cases are put together when GoogleTest
// starts, so NothingIsCutWithLargeText is included although it is defined further down.
INSTANTIATE_TEST_SUITE_P(Windows, AppearanceTest, ::testing::ValuesIn(kViews),
                         [](const ::testing::TestParamInfo<View> &info) {
                             return std::string(info.param.name);
                         });

// The walks themselves see a light background under light text, and a cut label.
TEST(AppearanceWalk, FindsALightBackgroundAndACutLabel)
{
    // The palette belongs to the whole application and this test has no fixture to restore it, so
    // it is put back at the end.
    const QPalette old = QApplication::palette();
    QApplication::setPalette(darkPalette());
    QWidget window;
    window.resize(300, 100);
    auto *pale = new QLabel(QStringLiteral("Stop time"), &window);
    pale->setObjectName(QStringLiteral("pale"));
    // A label normally lets its parent's background show through. Without the fill the light
    // Window colour would not be painted, and the text would read well on the dark window.
    pale->setAutoFillBackground(true);
    QPalette light = pale->palette();
    light.setColor(QPalette::Window, QColor(0xfa, 0xfa, 0xfa));
    pale->setPalette(light);
    pale->setGeometry(0, 0, 150, 30);
    auto *cut = new QLabel(QStringLiteral("A label far too long for its room"), &window);
    cut->setObjectName(QStringLiteral("cut"));
    // At 40 pixels the text cannot fit, but it sits on the dark window and reads well. Each label
    // thus fails one walk only, and the counts of 1 below also show that a walk passes what is in
    // order.
    cut->setGeometry(0, 40, 40, 30);
    window.show();
    settle();
    const QStringList unreadable = unreadableTexts(&window);
    ASSERT_EQ(unreadable.size(), 1) << unreadable.join(QStringLiteral("\n")).toStdString();
    EXPECT_TRUE(unreadable.first().startsWith(QStringLiteral("pale QLabel")));
    const QStringList wrong = cutTextsAndBlurredPictures(&window);
    ASSERT_EQ(wrong.size(), 1) << wrong.join(QStringLiteral("\n")).toStdString();
    EXPECT_TRUE(wrong.first().startsWith(QStringLiteral("cut QLabel")));
    QApplication::setPalette(old);
}

// A file the journal cannot show stands as a placeholder picture drawn for the dense screen,
// at the size it always had.
TEST(AppearanceWalk, ThePlaceholderOfAFileIsSharpAtDoubleDensity)
{
    // The call does two things: it returns the format and stores the picture among the document's
    // resources under the format's name, from where it is fetched next.
    QTextDocument doc;
    const QTextImageFormat shown =
        rtf::makeAttachmentFormat(&doc, "plain bytes", QStringLiteral("notes.dat"));
    const QImage picture =
        doc.resource(QTextDocument::ImageResource, QUrl(shown.name())).value<QImage>();
    ASSERT_FALSE(picture.isNull());
    // The size is in logical pixels, so the picture itself needs at least 96x120.
    EXPECT_EQ(QSizeF(shown.width(), shown.height()), QSizeF(48, 60));
    EXPECT_GE(picture.width(), 2 * shown.width());
    EXPECT_GE(picture.height(), 2 * shown.height());
}

// A desktop's large-text setting doubles the font but not the layout's fixed sizes.
TEST_P(AppearanceTest, NothingIsCutWithLargeText)
{
    const QFont old = QApplication::font();
    QFont large = old;
    large.setPointSizeF(old.pointSizeF() * 2);
    // Set before the scene is built, so that the widgets are laid out with the large font from the
    // start.
    QApplication::setFont(large);
    {
        // The inner block destroys the scene before the old font returns, which spares the open
        // windows another layout.
        Scene scene;
        if (QWidget *root = show(scene)) {
            const QStringList wrong = cutTextsAndBlurredPictures(root);
            EXPECT_TRUE(wrong.isEmpty()) << wrong.join(QStringLiteral("\n")).toStdString();
        }
    }
    QApplication::setFont(old);
}

// Each picture of the guide has the pixels of a 200 % screen at the size its page shows it.
using HelpPictures = testsupport::AppTest;

TEST_F(HelpPictures, AreSharpAtDoubleDensity)
{
    HelpWindow help;
    help.show();
    auto *text = help.findChild<QTextBrowser *>(QStringLiteral("helpText"));
    ASSERT_TRUE(text);
    int pictures = 0;
    for (const QString &page : HelpWindow::pageFiles()) {
        // The browser holds one page at a time, so each page has to be shown before its document
        // can be walked.
        ASSERT_TRUE(help.showPage(page)) << page.toStdString();
        for (QTextBlock b = text->document()->begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat format = it.fragment().charFormat();
                if (!format.isImageFormat())
                    continue;
                const QTextImageFormat image = format.toImageFormat();
                // Decoded from the stored bytes, so the width is the picture's true number of
                // pixels: one shown 300 wide needs 600.
                const QImage picture = QImage::fromData(
                    text->loadResource(QTextDocument::ImageResource, QUrl(image.name()))
                        .toByteArray());
                ASSERT_FALSE(picture.isNull()) << image.name().toStdString();
                ++pictures;
                EXPECT_GE(picture.width(), 2 * image.width())
                    << page.toStdString() << ": " << image.name().toStdString();
            }
    }
    // Without this the test would also pass if the walk met no picture at all.
    EXPECT_GT(pictures, 0);
}

// A wrong date in the reminder editor is framed in a red that stands out from the field, in
// the dark theme as in the light one.
TEST_F(DarkDesktop, AWrongDateIsFramedVisibly)
{
    for (const QPalette &palette : {darkPalette(), QApplication::style()->standardPalette()}) {
        // Comes before the scene, so that the editor is created under the palette being tested.
        // DarkDesktop::TearDown restores the original one.
        QApplication::setPalette(palette);
        Scene scene;
        ASSERT_TRUE(showDrawer(scene, 2));
        settle();
        testsupport::GuiDriver gui(scene.window.itemDrawer());
        // No month has a day 32, so the result does not depend on the rest of the date.
        gui.type("reminderDueTimeDay", QStringLiteral("32"));
        gui.leave("reminderDueTimeDay");
        auto *day = gui.find<QLineEdit>("reminderDueTimeDay");
        ASSERT_TRUE(day);
        // The colour is taken from the field's style sheet: "border: 1px solid #c00000" yields
        // #c00000. A border written otherwise, say with a named colour, does not match and fails
        // the next check.
        const QRegularExpressionMatch frame =
            QRegularExpression(QStringLiteral("border: *\\d+px solid (#[0-9a-fA-F]{6})"))
                .match(day->styleSheet());
        ASSERT_TRUE(frame.hasMatch()) << day->styleSheet().toStdString();
        const QColor base = day->palette().color(QPalette::Base);
        // Parts of a control stand out at 3:1.
        EXPECT_GE(contrast(QColor(frame.captured(1)), base), 3.0)
            << frame.captured(1).toStdString() << " on " << base.name().toStdString();
    }
}
