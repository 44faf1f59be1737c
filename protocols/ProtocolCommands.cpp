// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocols/ProtocolCommands.h"

#include "protocols/ProtocolController.h"
#include "protocols/ProtocolText.h"

#include <QFile>
#include <QFileInfo>

namespace ProtocolCommands {

// Carries out an import or a run on the page and reports the outcome as text with a success flag.
// fromArguments() reads the whole command line before it acts, so a malformed option ends the call
// before anything is stored or started. It imports first, so the run can name the protocol just
// added. When the run then fails, the result is a failure, but the import remains and its message
// comes first.
Result importFile(ProtocolController &page, const QString &path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return {false, QStringLiteral("Cannot read the protocol file \"%1\": %2")
                           .arg(path, QFileInfo::exists(path) ? file.errorString()
                                                              : QStringLiteral("no such file"))};
    // Reading one byte past the limit lets an oversized file show as such, while memory use stays
    // bounded.
    const QByteArray bytes = file.read(ProtocolText::kMaxFileBytes + 1);
    const ProtocolText::ProtocolResult parsed = ProtocolText::parseFile(bytes);
    if (!parsed.ok())
        return {false,
                QStringLiteral("\"%1\" was not imported: %2").arg(path, parsed.error.english())};
    // The page may alter the name to one that is free, so the message uses the name it returns.
    const QString name = page.addProtocol(parsed.protocol);
    const qsizetype steps = parsed.protocol.steps.size();
    return {true, QStringLiteral("Imported the protocol \"%1\" with %2 %3.")
                      .arg(name)
                      .arg(steps)
                      .arg(steps == 1 ? QStringLiteral("step") : QStringLiteral("steps"))};
}

Result runByName(ProtocolController &page, const QString &name)
{
    const int row = page.store().rowOfName(name);
    if (row < 0)
        return {false, QStringLiteral("There is no protocol called \"%1\".").arg(name)};
    UserMessage error;
    if (!page.runProtocol(row, &error))
        return {false, error.english()};
    return {true, QStringLiteral("Started a run of \"%1\".").arg(page.store().at(row)->name)};
}

std::optional<Result> fromArguments(ProtocolController &page, const QStringList &arguments)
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
                // Takes the next argument even if it begins with dashes; raising i keeps the outer
                // loop from reading the value as an option.
                value = arguments[++i];
            } else if (a.startsWith(option + QLatin1Char('='))) {
                value = a.mid(option.size() + 1);
            } else {
                continue;
            }
            if (value.isEmpty())
                return Result{false, option + QStringLiteral(" needs a value.")};
            // A filled target means the option was seen before; this works because empty values
            // are refused just above.
            if (!target->isEmpty())
                return Result{false, option + QStringLiteral(" may be given once.")};
            *target = value;
            any = true;
        }
    }
    // Other arguments are passed over, so nullopt says only that neither option was among them.
    if (!any)
        return std::nullopt;
    QStringList messages;
    if (!importPath.isEmpty()) {
        const Result imported = importFile(page, importPath);
        if (!imported.ok)
            return imported;
        messages << imported.message;
    }
    if (!runName.isEmpty()) {
        const Result run = runByName(page, runName);
        if (!run.ok)
            return Result{false, (messages + QStringList{run.message}).join(QLatin1Char(' '))};
        messages << run.message;
    }
    return Result{true, messages.join(QLatin1Char(' '))};
}

} // namespace ProtocolCommands
