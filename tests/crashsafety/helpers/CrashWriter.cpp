// SPDX-License-Identifier: GPL-3.0-or-later
// The child process of the crash-safety test: saves every store and the journal over and
// over, one version after the other, until it is killed.
//
//   CrashWriter FIRST [--once]
//
// Writes versions FIRST, FIRST+1, ... into $HOME/Documents/Corvantimble Data. Prints "ready"
// before the first save and "saved N" after every complete version, unbuffered, so that the
// parent knows which versions were whole on disk when it killed the process. With --once it
// saves FIRST and exits.
#include "../CrashContent.h"

#include <QGuiApplication>
#include <cstdio>
#include <unistd.h>

namespace {
void say(const QByteArray &line)
{
    const QByteArray out = line + '\n';
    (void)!::write(STDOUT_FILENO, out.constData(), size_t(out.size()));
}
} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const int first = std::atoi(argv[1]);
    const bool once = argc > 2 && qstrcmp(argv[2], "--once") == 0;
    crashcontent::warmUp(first);
    say("ready");
    for (int version = first; version < first + (once ? 1 : 100000); ++version) {
        QString error;
        if (!crashcontent::saveAll(version, &error)) {
            say("failed " + error.toUtf8());
            return 3;
        }
        say("saved " + QByteArray::number(version));
    }
    return 0;
}
