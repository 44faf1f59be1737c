// SPDX-License-Identifier: GPL-3.0-or-later
#include "SheetsTestDouble.h"
#include "TestSupport.h"
#include "app/CorvantimbleController.h"
#include "app/MainWindow.h"
#include "experiments/ExperimentController.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolTip>

namespace {

// What the user types shows as typed: in the panel, the finished sheet and the tooltips.
class UserTextTest : public testsupport::AppTest
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first and torn down last. The sheets double is created before
        // the window and outlives it, so it exists for the window's whole life.
        AppTest::SetUp();
        sheets = std::make_unique<SheetsTestDouble>();
        window = std::make_unique<MainWindow>();
        window->resize(1000, 700);
        window->show();
    }
    void TearDown() override
    {
        window.reset();
        sheets.reset();
        AppTest::TearDown();
    }
    template <class W> W *widget(const char *name)
    {
        // A miss is recorded but doesn't stop the test, and null is returned, so callers check the
        // pointer before using it.
        W *w = window->findChild<W *>(QLatin1StringView(name));
        EXPECT_TRUE(w) << name;
        return w;
    }
    // As pasting does.
    void paste(const char *name, const QString &text)
    {
        QLineEdit *f = widget<QLineEdit>(name);
        ASSERT_TRUE(f);
        f->setFocus();
        f->selectAll();
        // Inserting replaces the selected text, so anything the field already held is gone.
        f->insert(text);
    }
    void startExperiment(const QString &name, const QString &description)
    {
        window->corvantimbleController()->newItemFromMenu(QStringLiteral("New Experiment"));
        paste("experimentName", name);
        paste("experimentDescription", description);
        paste("experimentMinuteDuration", QStringLiteral("10"));
        QTest::mouseClick(widget<QPushButton>("experimentStartButton"), Qt::LeftButton);
        // A fatal assertion leaves only this helper; the calling test carries on with its next
        // line.
        ASSERT_EQ(window->experimentController()->experimentCount(), 1);
        // The panel shows the selected experiment.
        auto *table = widget<QTableView>("experimentTableView");
        table->selectRow(0);
        window->experimentController()->updateExperiments();
    }

    std::unique_ptr<SheetsTestDouble> sheets;
    std::unique_ptr<MainWindow> window;
};

TEST_F(UserTextTest, MarkupInANameIsShownAsTyped)
{
    const QString name =
        QStringLiteral("<img src=\"file:///etc/hostname\"><u>u</u><script>x</script>");
    startExperiment(name, QStringLiteral("<b>bold</b>"));
    for (const char *shown : {"nextToFinishExperiment", "descriptionField"}) {
        QLabel *label = widget<QLabel>(shown);
        ASSERT_TRUE(label);
        // With Qt::AutoText, a QLabel would guess from the content and could render these tags as
        // markup.
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << shown;
    }
    // The text must be the raw string: a plain-text label would show an escaped "&lt;" literally.
    EXPECT_EQ(widget<QLabel>("nextToFinishExperiment")->text(), name);
    // Every label of the window and its sheets, the ones to come among them.
    for (QLabel *label : window->findChildren<QLabel *>())
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
}

TEST_F(UserTextTest, AVeryLongNameIsElidedAndKeepsThePanelOnScreen)
{
    // Measured before the name exists. A minimum of 900 gives a limit of 1000 below, one of 1200
    // stays at 1200.
    const int before = window->minimumSizeHint().width();
    const QString name =
        QStringLiteral("<u>") + QString(30000, QLatin1Char('n')); // as long as a line edit takes
    startExperiment(name, QStringLiteral("d"));
    // Lets pending layout work run, so the widths below reflect the new name.
    QCoreApplication::processEvents();
    QLabel *label = widget<QLabel>("nextToFinishExperiment");
    EXPECT_LE(window->minimumSizeHint().width(), std::max(before, 1000));
    EXPECT_LE(label->width(), window->width());

    // The whole name, as plain text, is in the tooltip (cut to a readable length).
    QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), label->mapToGlobal(QPoint(2, 2)));
    // Sending the event directly is synchronous and skips the hover delay, so the tooltip can be
    // checked at once.
    QApplication::sendEvent(label, &help);
    ASSERT_TRUE(QToolTip::isVisible());
    EXPECT_TRUE(QToolTip::text().contains(QStringLiteral("&lt;u&gt;nnnn")))
        << QToolTip::text().left(80).toStdString();
    // The name has 30003 characters and escaping only adds to that, so a size under 5000 proves
    // the cut.
    EXPECT_LT(QToolTip::text().size(), 5000);
    // The tooltip is shared by the whole application, so it is hidden before another test runs.
    QToolTip::hideText();
}

} // namespace
