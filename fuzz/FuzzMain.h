// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Shared set-up of the libFuzzer programs: quiet Qt messages (the readers warn about every
// broken part, which would drown the fuzzer's output) and, for the RTF readers, a
// QGuiApplication on the offscreen platform, created once.

#include <QGuiApplication>
#include <QtGlobal>
#include <cstdlib>

namespace fuzzmain {

inline void quietMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtFatalMsg) {
        fprintf(stderr, "qFatal: %s\n", qPrintable(message));
        std::abort();
    }
}

inline void initialize(int *argc, char ***argv, bool gui)
{
    qInstallMessageHandler(quietMessages);
    if (!gui)
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication *app = new QGuiApplication(*argc, *argv);
    (void)app;
}

} // namespace fuzzmain
