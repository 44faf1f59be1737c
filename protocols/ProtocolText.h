// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/UserMessage.h"
#include "protocols/Protocol.h"

#include <QByteArray>
#include <QString>
#include <optional>

// The shared forms of a protocol: a plain step list ("Lyse on ice 10 min", one step a line),
// a plain text file (its first line the protocol's name, then the step list) and the JSON
// file described in docs/protocol-json.md. Every reader takes the whole input or nothing.
namespace ProtocolText {

// Files larger than this are no protocol.
constexpr qint64 kMaxFileBytes = 1 << 20;
constexpr int kMaxSteps = 1000;

struct StepsResult
{
    std::vector<ProtocolStep> steps;
    UserMessage error; // empty on success; names the line
    bool ok() const { return error.isEmpty(); }
};

// One step from a line: the name, then its length at the end of the line.
std::optional<ProtocolStep> parseStepLine(const QString &line);
// Every non-empty line a step; any line without a length refuses the whole list.
StepsResult parseStepList(const QString &text);

struct ProtocolResult
{
    Protocol protocol;
    UserMessage error;
    bool ok() const { return error.isEmpty(); }
};

// A plain text file: first non-empty line the name, every further non-empty line a step.
ProtocolResult parsePlainText(const QString &text);

// The JSON form.
QByteArray toJson(const Protocol &protocol);
ProtocolResult fromJson(const QByteArray &bytes);

// A file's bytes, in whichever of the two forms it is (JSON when it starts with '{').
ProtocolResult parseFile(const QByteArray &bytes);

} // namespace ProtocolText
