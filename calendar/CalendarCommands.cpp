// SPDX-License-Identifier: GPL-3.0-or-later
#include "calendar/CalendarCommands.h"

#include "calendar/CalendarIntegration.h"

namespace CalendarCommands {

// Picks the calendar export and import options out of the program's arguments and carries them
// out, either through the running instance or directly on the store files. The whole argument list
// is checked first, so a missing or repeated file name returns code 2 before any file is touched.
// Other arguments are ignored. The steps then run in a fixed order, and the first failure ends the
// call.
std::optional<TransferResult> fromArguments(const QStringList &arguments,
                                            CalendarIntegration *instance)
{
    std::optional<QString> exportPath, importPath;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        for (auto [name, target] : {std::pair{QStringLiteral("--export-calendar"), &exportPath},
                                    std::pair{QStringLiteral("--import-calendar"), &importPath}}) {
            QString value;
            if (arg == name) {
                if (i + 1 >= arguments.size() || arguments.at(i + 1).isEmpty())
                    return TransferResult{2, QStringLiteral("%1 needs a file name.").arg(name)};
                // Steps past the file name so that the outer loop does not read it as an option.
                // `arg` still refers to the option itself.
                value = arguments.at(++i);
            } else if (arg.startsWith(name + QLatin1Char('='))) {
                value = arg.mid(name.size() + 1);
                if (value.isEmpty())
                    return TransferResult{2, QStringLiteral("%1 needs a file name.").arg(name)};
            } else {
                continue;
            }
            if (target->has_value())
                return TransferResult{2, QStringLiteral("%1 may be given once.").arg(name)};
            *target = value;
        }
    }
    if (!exportPath && !importPath)
        return std::nullopt;
    QStringList messages;
    if (exportPath) {
        // A failed export returns here, so the import is not attempted.
        const TransferResult r =
            instance ? instance->exportTo(*exportPath) : exportCalendarFile(*exportPath);
        if (r.exitCode != 0)
            return r;
        messages << r.message;
    }
    if (importPath) {
        const TransferResult r =
            instance ? instance->importFrom(*importPath) : importCalendarFile(*importPath);
        // The export's message is kept ahead of the error, because that file has already been
        // written.
        if (r.exitCode != 0)
            return TransferResult{r.exitCode, (messages << r.message).join(QLatin1Char('\n'))};
        messages << r.message;
    }
    return TransferResult{0, messages.join(QLatin1Char('\n'))};
}

} // namespace CalendarCommands
