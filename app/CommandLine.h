// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

// Exit status of the started process when its arguments are wrong; nothing was changed.
inline constexpr int kExitBadArguments = 2;

// What a command sends back to the process that was started with it: printed there as is,
// and its exit status.
struct CommandReply
{
    int exitCode = 0;
    QString out; // for stdout
    QString err; // for stderr

    static CommandReply ok(const QString &out = {}) { return {0, out, {}}; }
    static CommandReply badArguments(const QString &message)
    {
        return {kExitBadArguments, {}, message + QLatin1Char('\n')};
    }
    static CommandReply failed(const QString &message)
    {
        return {1, {}, message + QLatin1Char('\n')};
    }
};

// The program's command line: one dispatcher that every feature adds its commands to.
//
// A command is one option (`--add-todo NAME`) with the options that go with it (`--priority`,
// `--project`); an option may belong to several commands. Each invocation names at most one
// command. The process that was started checks the arguments itself (check), so that bad
// arguments never reach, start or change the running program; the running one parses them
// again and runs the command (run).
//
// Adding a command:
//   commandLine.addCommand({.option = {"add-todo", "Add a to-do.", "NAME"},
//                           .options = {"priority", "project"},
//                           .run = [](const CommandLine::Invocation &call) { ... }});
// with the options first declared by addOption().
class CommandLine
{
public:
    // The parsed arguments of one command, and the working directory of the process that
    // was started with them (relative file names are taken from there).
    struct Invocation
    {
        const QCommandLineParser &parser;
        QString command; // the command's option name
        QString workingDirectory;

        QString value(const QString &option) const { return parser.value(option); }
        bool isSet(const QString &option) const { return parser.isSet(option); }
        // A relative path taken from the caller's working directory.
        QString absolutePath(const QString &path) const;
    };

    struct Command
    {
        QCommandLineOption option;
        // The names of the options (declared with addOption) that this command accepts.
        QStringList options;
        // Optional: an error message for arguments that are wrong whatever the running
        // program holds (a missing --minutes, a bad number). Runs in the started process.
        std::function<QString(const Invocation &)> check;
        // Runs in the running program. Without it the command is only known (the started
        // process can check it) and the running program answers that it cannot do it.
        std::function<CommandReply(const Invocation &)> run;
    };

    CommandLine();

    void addOption(const QCommandLineOption &option);
    void addCommand(Command command);
    // Replaces the run function of a known command (the running program wires the commands
    // that the started process only checks).
    void setRunner(const QString &command, std::function<CommandReply(const Invocation &)> run);

    enum class Action {
        Start,   // no command: start the program, or bring the running one forward
        Help,    // print helpText() and exit 0
        Version, // print the version and exit 0
        Command, // send the arguments to the running program
        Error,   // print the error and exit 2
    };
    struct Checked
    {
        Action action = Action::Start;
        QString command;
        QString error;
        // Options of the program itself that are not forwarded (e.g. --background).
        bool background = false;
    };
    // arguments[0] is the program.
    Checked check(const QStringList &arguments, const QString &workingDirectory = {}) const;
    // In the running program: checks again and runs the command. Empty arguments past the
    // program (a plain second start) answer success with nothing to print.
    CommandReply run(const QStringList &arguments, const QString &workingDirectory) const;

    QString helpText() const;

    // The arguments without the standard options of Qt applications (-platform NAME,
    // -style=NAME, --reverse, ...), which the application object takes for itself.
    static QStringList withoutQtOptions(const QStringList &arguments);

private:
    std::unique_ptr<QCommandLineParser> makeParser() const;
    Checked checkWith(QCommandLineParser &parser, const QStringList &arguments,
                      const QString &workingDirectory) const;
    const Command *findCommand(const QString &name) const;

    QList<QCommandLineOption> m_options;
    std::vector<Command> m_commands;
};
