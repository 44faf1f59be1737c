// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "protocols/ProtocolRun.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

// The runs under way as "Protocol Runs.json" in the data folder, so that they survive a
// restart: {"runs": [{name, project, description, version, label, scale, state, current,
// experiment, stoppedAt, steps: [{name, seconds, note, waitForMe, amounts, started, ended,
// userNote, endNotSeen (only when true)}]}]}. Keys a file from an earlier version lacks take their
// defaults.
namespace ProtocolRunFile {

extern const QString kFileName; // "Protocol Runs.json"

QByteArray toJson(const std::vector<ProtocolRun> &runs);
// The runs, numbered from 1; nothing (with the reason) when any run cannot be read.
std::optional<std::vector<ProtocolRun>> fromJson(const QByteArray &bytes, QString *error = nullptr);

} // namespace ProtocolRunFile
