// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/UserMessage.h"
#include "protocols/Protocol.h"

#include <QByteArray>
#include <QString>
#include <optional>

// The shared forms of a protocol: a plain step list ("Lyse on ice 10 min", one step a line,
// "- P1 buffer 250 µl" lines for its amounts), a plain text file (its first line the
// protocol's name, then the step list) and the JSON file described in docs/protocol-json.md.
// Every reader takes the whole input or nothing, and never guesses: a line it cannot read
// one way only is refused with a message naming the line.
namespace ProtocolText {

// Files larger than this are no protocol.
constexpr qint64 kMaxFileBytes = 1 << 20;
constexpr int kMaxSteps = 1000;

struct LineResult
{
    std::optional<ProtocolStep> step;
    UserMessage error; // why the line is no step
};

// One step from a line: its length anywhere in the line ("Spin 10 min at 4 C"), the rest
// its name; a line without a length is a checklist step. Two lengths, a length too long and
// a length with no name around it are refused.
LineResult readStepLine(const QString &line);
std::optional<ProtocolStep> parseStepLine(const QString &line);
// An amount line's text after its "- ": "P1 buffer 250 µl", "Proteinase K 20 µl of 20 mg/ml".
std::optional<ProtocolAmount> parseAmount(const QString &text);

struct StepsResult
{
    std::vector<ProtocolStep> steps;
    UserMessage error; // empty on success; names the line
    bool ok() const { return error.isEmpty(); }
};

// Every non-empty line a step, or an amount of the step above it when it starts with "-",
// "*" or "•"; any line that cannot be read refuses the whole list.
StepsResult parseStepList(const QString &text);

struct ProtocolResult
{
    Protocol protocol;
    UserMessage error;
    bool ok() const { return error.isEmpty(); }
};

// A plain text file: first non-empty line the name, every further non-empty line a step.
ProtocolResult parsePlainText(const QString &text);

// The JSON form (version 2; version 1 files are read as well).
QByteArray toJson(const Protocol &protocol);
ProtocolResult fromJson(const QByteArray &bytes);

// A file's bytes, in whichever of the two forms it is (JSON when it starts with '{' or '[').
// Control characters in its texts are folded to spaces.
ProtocolResult parseFile(const QByteArray &bytes);

// Control characters (tabs, line breaks, escapes) as spaces.
QString foldControls(const QString &text);
void foldControls(Protocol &protocol);

// The steps as read, one a line ("1. Spin at 4 C: 10 min", "2. Add P1: checklist", each
// amount below its step), so that an import shows what it took; `shown`: in the window's
// language.
QString stepsAsRead(const std::vector<ProtocolStep> &steps, bool shown);

} // namespace ProtocolText
