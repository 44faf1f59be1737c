// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QApplication>
#include <QLocale>
#include <QtGlobal>

int main(int argc, char **argv)
{
    // gtest_discover_tests runs this binary at build time, with no display: the platform
    // must be chosen before the QApplication exists.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("corvantimble-tests"));
    // The window's day and month names in English whatever this machine's language; a test
    // that wants another language installs its Translations.
    QLocale::setDefault(QLocale::c());
    return RUN_ALL_TESTS();
}
