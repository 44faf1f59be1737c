// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestSupport.h"
#include "app/AboutDialog.h"
#include "app/HelpWindow.h"
#include "app/MainWindow.h"
#include "app/PreferencesDialog.h"
#include "common/Drawer.h"
#include "projects/ProjectsWindow.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <functional>

// Every control a screen reader can reach has a name to read: set, or taken from its text or
// its label. Windows are walked whole, hidden parts (the drawer's other editors) included.
namespace {

// Parts that Qt builds inside a control (a spin box's line edit, a combo box's list, a
// table's headers, corner button and scroll bars, a line edit's clear button) are read with the
// control.
bool isInsideAControl(const QWidget *widget)
{
    for (const QWidget *p = widget->parentWidget(); p; p = p->parentWidget()) {
        if (qobject_cast<const QAbstractSpinBox *>(p) || qobject_cast<const QComboBox *>(p) ||
            qobject_cast<const QLineEdit *>(p) || qobject_cast<const QTabBar *>(p) ||
            qobject_cast<const QAbstractItemView *>(p))
            return true;
    }
    return widget->objectName().startsWith(QLatin1String("qt_"));
}

bool isControl(const QWidget *w)
{
    if (qobject_cast<const QScrollBar *>(w) || qobject_cast<const QHeaderView *>(w))
        return false;
    return qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QLineEdit *>(w) ||
           qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractSpinBox *>(w) ||
           qobject_cast<const QAbstractItemView *>(w) || qobject_cast<const QTextEdit *>(w) ||
           qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QAbstractSlider *>(w);
}

QString describe(const QWidget *w)
{
    QString name = w->objectName();
    if (name.isEmpty())
        name = QStringLiteral("(unnamed)");
    return name + QLatin1Char(' ') + QLatin1String(w->metaObject()->className());
}

// The controls under root that a screen reader would announce without a name.
QStringList controlsWithoutName(QWidget *root)
{
    QStringList missing;
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    for (QWidget *w : widgets) {
        if (!isControl(w) || isInsideAControl(w))
            continue;
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(w);
        if (!a || a->text(QAccessible::Name).trimmed().isEmpty())
            missing << describe(w);
    }
    return missing;
}

struct Window
{
    const char *name;
    // Whether its controls are named yet; the others are listed and skipped until then.
    bool named;
    std::function<QStringList(MainWindow &)> walk;
};

QStringList walkTab(MainWindow &window, int index)
{
    auto *tabs = window.findChild<QTabWidget *>(QStringLiteral("tabView"));
    return tabs && tabs->widget(index) ? controlsWithoutName(tabs->widget(index))
                                       : QStringList{QStringLiteral("no such tab")};
}

template <class Dialog> QStringList walkDialog(MainWindow &window)
{
    Dialog dialog(&window);
    return controlsWithoutName(&dialog);
}

const Window kWindows[] = {
    {"AboutDialog", true, walkDialog<AboutDialog>},
    {"PreferencesDialog", true, walkDialog<PreferencesDialog>},
    {"HelpWindow", true, walkDialog<HelpWindow>},
    {"ExperimentsPage", true, [](MainWindow &w) { return walkTab(w, 0); }},
    {"ToDoListPage", true, [](MainWindow &w) { return walkTab(w, 1); }},
    {"RemindersPage", true, [](MainWindow &w) { return walkTab(w, 2); }},
    {"ProtocolsPage", true, [](MainWindow &w) { return walkTab(w, 3); }},
    {"LabjournalPage", true, [](MainWindow &w) { return walkTab(w, 4); }},
    {"ItemDrawer", true, [](MainWindow &w) { return controlsWithoutName(w.itemDrawer()); }},
    {"ExperimentFinishedPanel", true,
     [](MainWindow &w) { return controlsWithoutName(w.experimentFinishedPanel()); }},
    {"ReminderDuePanel", true,
     [](MainWindow &w) {
         auto *panel = w.findChild<QDialog *>(QStringLiteral("reminderFinishedPanel"));
         return panel ? controlsWithoutName(panel) : QStringList{QStringLiteral("no due panel")};
     }},
    {"ProjectsWindow", true,
     [](MainWindow &w) {
         return w.projectsWindow() ? controlsWithoutName(w.projectsWindow())
                                   : QStringList{QStringLiteral("no projects window")};
     }},
};

class AccessibilityTest : public testsupport::AppTest, public ::testing::WithParamInterface<Window>
{
};

} // namespace

TEST_P(AccessibilityTest, EveryControlHasAName)
{
    const Window &under = GetParam();
    MainWindow window;
    const QStringList missing = under.walk(window);
    if (!under.named) {
        // Not yet swept: the list shows what is left; once it is empty, mark the window named
        // so that it stays so.
        if (missing.isEmpty())
            return;
        GTEST_SKIP() << under.name << " still lacks names: " << missing.join(", ").toStdString();
    }
    EXPECT_TRUE(missing.isEmpty()) << under.name << ": " << missing.join(", ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Windows, AccessibilityTest, ::testing::ValuesIn(kWindows),
                         [](const ::testing::TestParamInfo<Window> &info) {
                             return std::string(info.param.name);
                         });

// The walk itself finds a nameless control, and accepts one named by its label.
TEST(AccessibilityWalk, FindsANamelessControl)
{
    QDialog dialog;
    auto *unnamed = new QLineEdit(&dialog);
    unnamed->setObjectName(QStringLiteral("unnamed"));
    auto *named = new QLineEdit(&dialog);
    named->setAccessibleName(QStringLiteral("Experiment name"));
    EXPECT_EQ(controlsWithoutName(&dialog), QStringList{QStringLiteral("unnamed QLineEdit")});
}

// Tab walks each editor's fields in the order they are read, top to bottom and left to right,
// then to its buttons. The steppers beside the length fields take no focus: the fields do.
TEST_F(AccessibilityTest, TabFollowsTheEditorsFields)
{
    struct Editor
    {
        const char *root;
        QStringList order;
    };
    const Editor editors[] = {
        {"drawerExperiment",
         {"experimentName", "experimentDescription", "experimentProject", "experimentDayDuration",
          "experimentHourDuration", "experimentMinuteDuration", "experimentEndTimeHour",
          "experimentEndTimeMinute", "experimentLogSwitch", "experimentStartButton",
          "experimentCancelButton"}},
        {"drawerToDo",
         {"toDoName", "toDoDescription", "toDoPriority", "toDoProject", "toDoStartButton",
          "toDoCancelButton"}},
        {"drawerReminder",
         {"reminderName", "reminderDescription", "reminderProject", "reminderDueTimeDay",
          "reminderDueTimeMonth", "reminderDueTimeYear", "reminderDueTimeHour",
          "reminderDueTimeMinute", "reminderCalendarButton", "reminderRepeat", "reminderLogSwitch",
          "reminderStartButton", "reminderCancelButton"}},
    };
    MainWindow window;
    for (const Editor &editor : editors) {
        auto *root = window.itemDrawer()->findChild<QWidget *>(QLatin1String(editor.root));
        ASSERT_TRUE(root) << editor.root;
        auto *first = root->findChild<QWidget *>(editor.order.first());
        ASSERT_TRUE(first) << editor.order.first().toStdString();
        QStringList walked;
        QWidget *w = first;
        do {
            if ((w->focusPolicy() & Qt::TabFocus) && root->isAncestorOf(w) && !isInsideAControl(w))
                walked << w->objectName();
            w = w->nextInFocusChain();
        } while (w != first && walked.size() < editor.order.size());
        EXPECT_EQ(walked, editor.order) << editor.root;
    }
}
