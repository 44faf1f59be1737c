// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CommandLine.h"

#include <QCoreApplication>
#include <QDir>

namespace {

// Turns the program's arguments into a plain start, help, version, an error or one command.
// Commands and options are registered first, and setRunner() can attach the code to a registered
// command later; makeParser() builds a fresh parser from both lists for each call. check() only
// judges the arguments, while run() judges them by the same checkWith() and then carries the
// command out. Qt's own options are dropped before parsing.
const QString kBackground = QStringLiteral("background");

// Names are held without dashes; this gives the form used in messages, and checkWith() takes the
// two characters off again.
QString dashed(const QString &name)
{
    return QStringLiteral("--") + name;
}

// Qt's own options, with and without a value (QGuiApplication and QApplication read them).
const QStringList kQtValueOptions = {
    QStringLiteral("platform"),        QStringLiteral("platformpluginpath"),
    QStringLiteral("platformtheme"),   QStringLiteral("plugin"),
    QStringLiteral("qwindowgeometry"), QStringLiteral("geometry"),
    QStringLiteral("qwindowtitle"),    QStringLiteral("title"),
    QStringLiteral("qwindowicon"),     QStringLiteral("icon"),
    QStringLiteral("display"),         QStringLiteral("name"),
    QStringLiteral("style"),           QStringLiteral("stylesheet"),
    QStringLiteral("session"),         QStringLiteral("qdevicepixelratio")};
// These stand alone. A flag listed among the value options instead would swallow the argument
// after it.
const QStringList kQtFlags = {QStringLiteral("reverse"), QStringLiteral("widgetcount"),
                              QStringLiteral("nograb"), QStringLiteral("dograb"),
                              QStringLiteral("sync")};

} // namespace

// The parser knows none of Qt's options and would refuse them as unknown. For example, prog
// -platform offscreen --help becomes prog --help, and --style=fusion disappears as one argument.
QStringList CommandLine::withoutQtOptions(const QStringList &arguments)
{
    QStringList kept;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        // The program's name stays first because the parser skips the first entry.
        if (i == 0 || !a.startsWith(QLatin1Char('-')) || a == QLatin1String("--")) {
            kept << a;
            continue;
        }
        // Qt takes its options with one dash or two, so both forms are reduced to the bare name.
        // Only this copy is cut at the equals sign; an argument that is kept goes on unchanged.
        QString name = a.mid(a.startsWith(QLatin1String("--")) ? 2 : 1);
        const qsizetype equals = name.indexOf(QLatin1Char('='));
        const bool hasValue = equals >= 0;
        if (hasValue)
            name.truncate(equals);
        if (name.startsWith(QLatin1String("qmljsdebugger")))
            continue;
        if (kQtFlags.contains(name))
            continue;
        if (kQtValueOptions.contains(name)) {
            // The value is a separate argument, so it is skipped too. If the option comes last,
            // the loop simply ends.
            if (!hasValue)
                ++i; // its value
            continue;
        }
        kept << a;
    }
    return kept;
}

// Relative paths are resolved against the invocation's working directory, not the process's
// current one: notes/../a.csv given in /home/u becomes /home/u/a.csv. Empty and absolute paths
// come back as they are, and so does a relative one when no working directory is known.
QString CommandLine::Invocation::absolutePath(const QString &path) const
{
    if (path.isEmpty() || QDir::isAbsolutePath(path) || workingDirectory.isEmpty())
        return path;
    return QDir::cleanPath(QDir(workingDirectory).absoluteFilePath(path));
}

CommandLine::CommandLine() = default;

void CommandLine::addOption(const QCommandLineOption &option)
{
    m_options.append(option);
}

void CommandLine::addCommand(Command command)
{
    m_commands.push_back(std::move(command));
}

// Any of the command's names will do. A name no command has changes nothing, so the command must
// be added first.
void CommandLine::setRunner(const QString &command,
                            std::function<CommandReply(const Invocation &)> run)
{
    for (Command &c : m_commands)
        if (c.option.names().contains(command))
            c.run = std::move(run);
}

// The result points into m_commands; do not keep it across addCommand(). Null means no command has
// that name.
const CommandLine::Command *CommandLine::findCommand(const QString &name) const
{
    for (const Command &c : m_commands)
        if (c.option.names().contains(name))
            return &c;
    return nullptr;
}

// A parser holds the results of its last parse, so each call gets its own. Help lists options in
// the order they are added: commands first, then what goes with them.
std::unique_ptr<QCommandLineParser> CommandLine::makeParser() const
{
    auto parser = std::make_unique<QCommandLineParser>();
    parser->setApplicationDescription(
        QStringLiteral("Experiment timers, to-do list, reminders and a lab journal.\n"
                       "With a command, the running Corvantimble does it (and is started in "
                       "the background first when none runs)."));
    parser->addHelpOption();
    parser->addVersionOption();
    for (const Command &c : m_commands)
        parser->addOption(c.option);
    for (const QCommandLineOption &o : m_options)
        parser->addOption(o);
    QCommandLineOption background(kBackground);
    // Still parsed, but left out of the help text.
    background.setFlags(QCommandLineOption::HiddenFromHelp);
    parser->addOption(background);
    return parser;
}

// The caller supplies the parser because run() needs its parsed values afterwards. The tests run
// in order and the first that fails decides the message: syntax, repeats, stray arguments, then
// help and version, and last the command with its options.
CommandLine::Checked CommandLine::checkWith(QCommandLineParser &parser,
                                            const QStringList &arguments,
                                            const QString &workingDirectory) const
{
    Checked result;
    auto error = [&result](const QString &message) {
        result.action = Action::Error;
        result.error = message;
        return result;
    };
    if (!parser.parse(withoutQtOptions(arguments)))
        return error(parser.errorText());
    // Read before the other tests, so an error found later carries it too.
    result.background = parser.isSet(kBackground);
    // An option given twice is refused before anything is done: which one was meant is
    // anyone's guess, and doing the first or the last would be only half of what was asked.
    {
        QStringList seen;
        // optionNames() gives the names as they were typed, repeats included. Each is mapped to
        // its option's first name, so a short and a long form of the same option also count as
        // given twice.
        for (const QString &given : parser.optionNames()) {
            QString name = given;
            for (const Command &c : m_commands)
                if (c.option.names().contains(given))
                    name = c.option.names().constFirst();
            for (const QCommandLineOption &o : m_options)
                if (o.names().contains(given))
                    name = o.names().constFirst();
            if (seen.contains(name))
                return error(QStringLiteral("%1 is given more than once.").arg(dashed(name)));
            seen << name;
        }
    }
    if (!parser.positionalArguments().isEmpty())
        return error(QStringLiteral("Unexpected argument \"%1\"; see --help.")
                         .arg(parser.positionalArguments().constFirst()));
    // Help comes before the command tests, so --help next to a command shows the help and the
    // command is not run.
    if (parser.isSet(QStringLiteral("help"))) {
        result.action = Action::Help;
        return result;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        result.action = Action::Version;
        return result;
    }

    QStringList commands;
    for (const Command &c : m_commands)
        if (parser.isSet(c.option.names().constFirst()))
            commands << dashed(c.option.names().constFirst());
    if (commands.size() > 1)
        return error(QStringLiteral("Only one command at a time: %1.")
                         .arg(commands.join(QStringLiteral(", "))));

    QStringList options;
    // First names are collected, whichever alias was typed, so a command's own options list must
    // hold first names as well.
    for (const QCommandLineOption &o : m_options)
        if (parser.isSet(o.names().constFirst()))
            options << o.names().constFirst();
    // The background flag is not in m_options, so on its own it still makes a plain start.
    if (commands.isEmpty()) {
        if (!options.isEmpty())
            return error(QStringLiteral("%1 goes with a command; see --help.")
                             .arg(dashed(options.constFirst())));
        return result; // a plain start
    }

    const QString name = commands.constFirst().mid(2);
    // Cannot be null: the name was just taken from m_commands.
    const Command *command = findCommand(name);
    for (const QString &o : options)
        if (!command->options.contains(o))
            return error(
                QStringLiteral("%1 does not go with %2; see --help.").arg(dashed(o), dashed(name)));
    // The command's own check comes last and can count on having only options that fit it. An
    // empty message means it accepts.
    if (command->check) {
        const QString message = command->check(Invocation{parser, name, workingDirectory});
        if (!message.isEmpty())
            return error(message);
    }
    result.action = Action::Command;
    result.command = name;
    return result;
}

CommandLine::Checked CommandLine::check(const QStringList &arguments,
                                        const QString &workingDirectory) const
{
    auto parser = makeParser();
    return checkWith(*parser, arguments, workingDirectory);
}

// Validates for itself, so check() need not be called first. Help, version and errors become
// replies instead of being printed here.
CommandReply CommandLine::run(const QStringList &arguments, const QString &workingDirectory) const
{
    auto parser = makeParser();
    const Checked checked = checkWith(*parser, arguments, workingDirectory);
    switch (checked.action) {
    case Action::Start:
        return CommandReply::ok();
    case Action::Help:
        return CommandReply::ok(helpText());
    case Action::Version:
        return CommandReply::ok(QCoreApplication::applicationName() + QLatin1Char(' ') +
                                QCoreApplication::applicationVersion() + QLatin1Char('\n'));
    case Action::Error:
        return CommandReply::badArguments(checked.error);
    case Action::Command:
        break;
    }
    const Command *command = findCommand(checked.command);
    // A command can be known and valid yet have no runner; that is answered as a failure, not as
    // bad arguments.
    if (!command->run)
        return CommandReply::failed(
            QStringLiteral("This Corvantimble cannot do %1.").arg(dashed(checked.command)));
    // The invocation refers to the local parser, which goes when this returns, so a runner must
    // not keep it for later.
    return command->run(Invocation{*parser, checked.command, workingDirectory});
}

// Returns the text, where the parser's showHelp() would print it and end the process.
QString CommandLine::helpText() const
{
    return makeParser()->helpText();
}
