// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class ProtocolLibrary;

// The two command-line options, carried out in the running instance:
//   --import-protocol FILE   FILE is a protocol's JSON file or a plain text file (its first
//                            line the name, then one step a line);
//   --run-protocol NAME      starts a run of the stored protocol of that name.
// Either does all of its work or none of it.
namespace ProtocolCommands {

// Done (exit status 0); refused, nothing changed (2); or done in the program but not saved
// (1, the store's message).
struct Result
{
    bool ok = false;
    QString message; // what to print: the outcome, or the error
    bool notSaved = false;
    int exitCode() const { return ok ? 0 : notSaved ? 1 : 2; }
};

Result importFile(ProtocolLibrary &library, const QString &path);
Result runByName(ProtocolLibrary &library, const QString &name);

// The two options as the instance receives them (the program's arguments, without the
// program's name): "--import-protocol FILE", "--run-protocol NAME" or the "--opt=value" forms,
// each at most once; an import comes before a run, so one call can import a file and run
// it. nullopt when neither option is there; a missing value is an error.
std::optional<Result> fromArguments(ProtocolLibrary &library, const QStringList &arguments);

} // namespace ProtocolCommands
