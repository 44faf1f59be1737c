// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class CommandLine;
class DBusInterface;
class MainWindow;
class Scripting;
class SingleInstance;

// The first moments of a start, before any window: --help, --version and bad arguments are
// answered here, and a command is sent to the running program (which is started in the
// background first when none runs). Returns the exit status when this process is done, or
// nothing when it goes on to start the program (*background: without coming forward).
// Needs no display: it runs under a QCoreApplication of its own.
std::optional<int> handleCommandLine(int argc, char **argv, bool *background);

// For the program that goes on: takes the data folder's lock. When another program holds it,
// hands it this start's arguments (it comes forward) and returns the exit status to end with.
std::optional<int> becomeSingleInstance(SingleInstance &instance);

// Wires the running program for scripts: the command line coming from later starts, and the
// D-Bus interface on the session bus.
class ScriptingHost : public QObject
{
    Q_OBJECT

public:
    ScriptingHost(MainWindow *window, SingleInstance *instance, QObject *parent = nullptr);
    ~ScriptingHost() override;

    Scripting *scripting() const { return m_scripting; }
    CommandLine &commandLine() { return *m_commandLine; }

    // Shows the main window, unminimised, in front (as far as the window manager lets it).
    void bringForward();

private:
    MainWindow *m_window;
    Scripting *m_scripting = nullptr;
    std::unique_ptr<CommandLine> m_commandLine;
    DBusInterface *m_dbus = nullptr;
};
