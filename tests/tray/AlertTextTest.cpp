// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/Sheets.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// The real alert box: carriage returns break lines, and markup shows as typed.
TEST(AlertText, CarriageReturnsBreakLinesAndTextStaysPlain)
{
    QWidget parent;
    int answer = 99;
    Sheets::systemSheets().beginAlert(
        &parent, QStringLiteral("New Version: Corvantimble 1.2"), QStringLiteral("Visit Web Site"),
        QStringLiteral("Cancel"), QString(),
        QStringLiteral("Available!\rNew in this version: <b>bold</b> & 100%\r\nnext \r"),
        [&answer](int code) { answer = code; });
    auto *box = parent.findChild<QMessageBox *>();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    // Title and message are joined by a blank line. The "\r\n" before "next" gives one break, not
    // two, and the trailing space and break are kept.
    EXPECT_EQ(box->text(), QStringLiteral("New Version: Corvantimble 1.2\n\nAvailable!\nNew in "
                                          "this version: <b>bold</b> & 100%\nnext \n"));
    QAbstractButton *cancel = nullptr;
    // Found by its label, so the test does not depend on the order in which the platform lays out
    // buttons.
    for (QAbstractButton *b : box->buttons()) {
        if (b->text() == QStringLiteral("Cancel"))
            cancel = b;
    }
    ASSERT_TRUE(cancel);
    cancel->click();
    // No event loop runs in between, so the callback must have been called by the time click()
    // returns.
    EXPECT_EQ(answer, Sheets::AlternateReturn);
}

} // namespace
