// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocols/ProtocolCommands.h"

#include "protocols/ProtocolLibrary.h"

namespace ProtocolCommands {

// Carries out the command-line options against the protocol library and turns each outcome into a
// Result with an English message. fromArguments() reads all arguments before it acts, so a
// malformed option is refused before anything is imported or run. It then calls importFile() and
// runByName() in that order, and stops at the first that fails.
Result importFile(ProtocolLibrary &library, const QString &path)
{
    const ProtocolLibrary::Imported imported = library.importFile(path);
    if (!imported.ok)
        return {
            false,
            QStringLiteral("\"%1\" was not imported: %2").arg(path, imported.message.english())};
    // The protocol is in the library but not on disk: notSaved makes the exit status 1 instead of
    // 2.
    if (!imported.saved)
        return {false, imported.saved.message.english(), true};
    // Every step as read, so that nothing is taken silently.
    return {true, imported.message.english() + QLatin1Char('\n') + imported.stepsEnglish};
}

Result runByName(ProtocolLibrary &library, const QString &name)
{
    const int row = library.rowOfName(name);
    if (row < 0)
        return {false, QStringLiteral("There is no protocol called \"%1\".").arg(name)};
    UserMessage error;
    SaveResult saved;
    // No label of its own, and amounts unscaled. An id of 0 means that no run was started.
    const int id = library.startRun(library.keyAt(row), QString(), 1, &error, &saved);
    if (id == 0)
        return {false, error.english()};
    if (!saved)
        return {false, saved.message.english(), true};
    return {true, QStringLiteral("Started the run \"%1\".").arg(library.run(id)->title())};
}

std::optional<Result> fromArguments(ProtocolLibrary &library, const QStringList &arguments)
{
    QString importPath;
    QString runName;
    bool any = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        for (const auto &[option, target] :
             {std::pair{QStringLiteral("--import-protocol"), &importPath},
              std::pair{QStringLiteral("--run-protocol"), &runName}}) {
            QString value;
            if (a == option) {
                if (i + 1 >= arguments.size())
                    return Result{false, option + QStringLiteral(" needs a value.")};
                // Moves the outer loop past the value, so that a value is not read as an option
                // itself.
                value = arguments[++i];
            } else if (a.startsWith(option + QLatin1Char('='))) {
                value = a.mid(option.size() + 1);
            } else {
                continue;
            }
            if (value.isEmpty())
                return Result{false, option + QStringLiteral(" needs a value.")};
            // An empty target means "not given yet", which holds because empty values were refused
            // just above.
            if (!target->isEmpty())
                return Result{false, option + QStringLiteral(" may be given once.")};
            *target = value;
            any = true;
        }
    }
    if (!any)
        return std::nullopt;
    QStringList messages;
    if (!importPath.isEmpty()) {
        const Result imported = importFile(library, importPath);
        // An import that was done but not saved also ends here, so the run is not started.
        if (!imported.ok)
            return imported;
        messages << imported.message;
    }
    if (!runName.isEmpty()) {
        const Result run = runByName(library, runName);
        // The import before it stands, so its message is printed together with the run's error.
        if (!run.ok)
            return Result{false, (messages + QStringList{run.message}).join(QLatin1Char(' ')),
                          run.notSaved};
        messages << run.message;
    }
    return Result{true, messages.join(QLatin1Char(' '))};
}

} // namespace ProtocolCommands
