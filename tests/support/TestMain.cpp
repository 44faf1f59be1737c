// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QtGlobal>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    // gtest_discover_tests runs this binary at build time, with no display: the platform
    // must be chosen before the QApplication exists.
    // One screen of a usual desktop's size (the plugin's own is 800 x 800), so that windows,
    // which are kept within the screen, open at their own sizes.
    QTemporaryDir screens;
    QFile config(screens.filePath(QStringLiteral("screens.json")));
    if (config.open(QIODevice::WriteOnly) &&
        config.write(R"({"screens": [{"name": "Desktop", "width": 1920, "height": 1200}]})") > 0) {
        config.close();
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config.fileName()));
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("corvantimble-tests"));
    // The window's day and month names in English whatever this machine's language; a test
    // that wants another language installs its Translations.
    QLocale::setDefault(QLocale::c());
    return RUN_ALL_TESTS();
}
