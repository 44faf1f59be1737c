#pragma once

#include <QString>

class ProtocolController;

// The two command-line options, carried out in the running instance:
//   --import-protocol FILE   FILE is a protocol's JSON file or a plain text file (its first
//                            line the name, then one step a line);
//   --run-protocol NAME      starts a run of the stored protocol of that name.
// Either does all of its work or none of it.
namespace ProtocolCommands {

struct Result
{
    bool ok = false;
    QString message; // what to print: the outcome, or the error
    int exitCode() const { return ok ? 0 : 2; }
};

Result importFile(ProtocolController &page, const QString &path);
Result runByName(ProtocolController &page, const QString &name);

} // namespace ProtocolCommands
