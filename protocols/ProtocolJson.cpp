// SPDX-License-Identifier: GPL-3.0-or-later
// The JSON form of a protocol (docs/protocol-json.md).
#include "protocols/ProtocolText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <cmath>

namespace ProtocolText {

namespace {

// Writes a protocol as JSON and reads it back under strict checks. toJson() writes the current
// format only, while fromJson() also takes version 1. Reading goes from the outside in: size,
// syntax, the root object, format and version, the protocol's own fields, then step by step with
// the amounts of each. The first rule broken ends the reading with a message for the user, so a
// caller gets a complete protocol or an error.
const QLatin1String kFormatName("corvantimble-protocol");
// 2: checklist steps (no "seconds"), amounts, the protocol's version number.
constexpr int kFormatVersion = 2;

// The result made here holds a default protocol, so fields and steps read before the error do not
// reach the caller.
ProtocolResult failure(const UserMessage &error)
{
    ProtocolResult result;
    result.error = error;
    return result;
}

// A missing or null value is accepted and leaves *out as it was. False means that the key holds
// something other than text.
bool optionalString(const QJsonObject &o, const char *key, QString *out)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return true;
    if (!v.isString())
        return false;
    *out = v.toString();
    return true;
}

// The amounts of step `number`; an error when they break the rules.
UserMessage readAmounts(const QJsonValue &value, int number, std::vector<ProtocolAmount> *out)
{
    // No amounts at all is valid, and the empty message returned here stands for success.
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isArray())
        return userMessage("ProtocolText", "The \"amounts\" of step %1 must be a list.")
            .arg(number);
    const QJsonArray list = value.toArray();
    for (qsizetype i = 0; i < list.size(); ++i) {
        // An entry that is not an object turns into an empty one here, so the lookup that follows
        // is harmless and the entry is refused by the check after it.
        const QJsonObject o = list[i].toObject();
        ProtocolAmount a;
        const QJsonValue amount = o.value(QStringLiteral("amount"));
        // The texts are read into the amount as part of this condition. An amount of 0 passes, a
        // missing one does not.
        if (!list[i].isObject() || !amount.isDouble() || !std::isfinite(amount.toDouble()) ||
            amount.toDouble() < 0 || !optionalString(o, "reagent", &a.reagent) ||
            !optionalString(o, "unit", &a.unit) || !optionalString(o, "detail", &a.detail))
            return userMessage("ProtocolText",
                               "Amount %1 of step %2 needs a number \"amount\" (0 or more) and "
                               "texts for \"reagent\", \"unit\" and \"detail\".")
                .arg(i + 1)
                .arg(number);
        a.amount = amount.toDouble();
        out->push_back(a);
    }
    return {};
}

} // namespace

// The output can be read again by fromJson() as long as the protocol keeps the rules checked
// there, such as having a name and at least one step.
QByteArray toJson(const Protocol &protocol)
{
    QJsonArray steps;
    for (const ProtocolStep &step : protocol.steps) {
        QJsonObject o{{QStringLiteral("name"), step.name},
                      {QStringLiteral("note"), step.note},
                      {QStringLiteral("waitForMe"), step.waitForMe}};
        // Leaving "seconds" out is what marks a checklist step for the reader, so no 0 is written
        // in its place.
        if (!step.isChecklist())
            o.insert(QStringLiteral("seconds"), step.seconds);
        if (!step.amounts.empty()) {
            QJsonArray amounts;
            for (const ProtocolAmount &a : step.amounts)
                amounts.append(QJsonObject{{QStringLiteral("reagent"), a.reagent},
                                           {QStringLiteral("amount"), a.amount},
                                           {QStringLiteral("unit"), a.unit},
                                           {QStringLiteral("detail"), a.detail}});
            o.insert(QStringLiteral("amounts"), amounts);
        }
        steps.append(o);
    }
    // "version" is the version of the file format and "protocolVersion" that of the protocol.
    // fromJson() looks only at the first, so a protocol read back does not take over its old
    // version number.
    const QJsonObject root{{QStringLiteral("format"), kFormatName},
                           {QStringLiteral("version"), kFormatVersion},
                           {QStringLiteral("name"), protocol.name},
                           {QStringLiteral("protocolVersion"), protocol.version},
                           {QStringLiteral("project"), protocol.project},
                           {QStringLiteral("description"), protocol.description},
                           {QStringLiteral("steps"), steps}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

ProtocolResult fromJson(const QByteArray &bytes)
{
    // A file of exactly the limit is accepted. A larger one is refused before the parser has to
    // work through it.
    if (bytes.size() > kMaxFileBytes)
        return failure(userMessage("ProtocolText", "The file is too large to be a protocol."));
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return failure(userMessage("ProtocolText", "The file is not valid JSON (%1 at byte %2).")
                           .arg(parseError.errorString())
                           .arg(parseError.offset));
    // A list is valid JSON and an easy mistake to make, so its message shows the shape that is
    // expected.
    if (doc.isArray())
        return failure(userMessage("ProtocolText",
                                   "The file holds a JSON list; a protocol file holds one object "
                                   "such as {\"format\": \"%1\", \"version\": %2, \"name\": ..., "
                                   "\"steps\": [...]}.")
                           .arg(kFormatName)
                           .arg(kFormatVersion));
    if (!doc.isObject())
        return failure(userMessage("ProtocolText", "The file does not hold a protocol object."));
    const QJsonObject root = doc.object();
    // A missing "format", or one that is not text, reads as empty text and is refused here too.
    if (root.value(QStringLiteral("format")).toString() != kFormatName)
        return failure(userMessage("ProtocolText", "The file is not a Corvantimble protocol "
                                                   "(its \"format\" is not \"%1\").")
                           .arg(kFormatName));
    const QJsonValue versionValue = root.value(QStringLiteral("version"));
    const double version = versionValue.toDouble();
    // The number is compared as it stands, without rounding, so 1.5 is refused just as 3 is.
    if (!versionValue.isDouble() || (version != 1 && version != 2))
        return failure(userMessage("ProtocolText",
                                   "The protocol file has a version this program does "
                                   "not read (it reads versions 1 and %1).")
                           .arg(kFormatVersion));

    ProtocolResult result;
    Protocol &p = result.protocol;
    // A name of nothing but spaces counts as missing, since the trimmed name is what is kept.
    if (!root.value(QStringLiteral("name")).isString() ||
        root.value(QStringLiteral("name")).toString().trimmed().isEmpty())
        return failure(userMessage("ProtocolText", "The protocol has no name."));
    p.name = root.value(QStringLiteral("name")).toString().trimmed();
    if (!optionalString(root, "project", &p.project) ||
        !optionalString(root, "description", &p.description))
        return failure(
            userMessage("ProtocolText", "The protocol's project and description must be text."));

    const QJsonValue stepsValue = root.value(QStringLiteral("steps"));
    if (!stepsValue.isArray() || stepsValue.toArray().isEmpty())
        return failure(userMessage("ProtocolText", "The protocol has no steps."));
    const QJsonArray steps = stepsValue.toArray();
    if (steps.size() > kMaxSteps)
        return failure(
            userMessage("ProtocolText", "A protocol has at most %1 steps.").arg(kMaxSteps));
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const int number = int(i + 1);
        if (!steps[i].isObject())
            return failure(userMessage("ProtocolText", "Step %1 is not an object.").arg(number));
        const QJsonObject o = steps[i].toObject();
        ProtocolStep step;
        const QJsonValue name = o.value(QStringLiteral("name"));
        if (!name.isString() || name.toString().trimmed().isEmpty())
            return failure(userMessage("ProtocolText", "Step %1 has no name.").arg(number));
        step.name = name.toString().trimmed();
        // Version 1 steps all have a length; from version 2 a step without one is a
        // checklist step.
        const QJsonValue seconds = o.value(QStringLiteral("seconds"));
        // In version 1 a missing length is not a checklist step, so it falls through to the length
        // check and is refused there.
        const bool checklist = version >= 2 && (seconds.isUndefined() || seconds.isNull());
        // Anything that is not a number becomes -1, which lies below both lower limits.
        const double s = seconds.toDouble(-1);
        // The cast drops a fraction, so 90.5 becomes 90, no longer matches and is refused. The
        // lower limit is 1 in version 1 and 0 from version 2 on.
        if (!checklist && (!seconds.isDouble() || s != double(qint64(s)) ||
                           s < (version >= 2 ? 0 : 1) || s > double(ProtocolLength::kMaxSeconds)))
            return failure(userMessage("ProtocolText",
                                       "Step %1 (\"%2\") has no valid length: "
                                       "\"seconds\" must be a whole number from 1 to %3.")
                               .arg(number)
                               .arg(step.name)
                               .arg(ProtocolLength::kMaxSeconds));
        // A checklist step is stored with the length 0, the same value that an explicit 0 gives in
        // version 2.
        step.seconds = checklist ? 0 : qint64(s);
        if (!optionalString(o, "note", &step.note))
            return failure(
                userMessage("ProtocolText", "The note of step %1 must be text.").arg(number));
        const QJsonValue wait = o.value(QStringLiteral("waitForMe"));
        // The type is checked first because toBool() would quietly turn a text such as "true" into
        // false.
        if (!wait.isUndefined() && !wait.isNull() && !wait.isBool())
            return failure(
                userMessage("ProtocolText", "The \"waitForMe\" of step %1 must be true or false.")
                    .arg(number));
        step.waitForMe = wait.toBool(false);
        // The number passed on counts from 1, so the message names the step as the user counts it.
        const UserMessage amountsError =
            readAmounts(o.value(QStringLiteral("amounts")), number, &step.amounts);
        if (!amountsError.isEmpty())
            return failure(amountsError);
        p.steps.push_back(step);
    }
    return result;
}

} // namespace ProtocolText
