// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocols/ProtocolText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QStringConverter>
#include <QStringDecoder>
#include <QStringList>

namespace ProtocolText {

namespace {

// Turns text or JSON into a Protocol, and a Protocol back into JSON. parseFile looks at the bytes
// and hands them to fromJson or, once decoded and with uniform line ends, to parsePlainText; there
// the first filled line becomes the name and parseLines takes the rest through parseStepLine.
// Limits on size, step count and length are enforced on reading, not in toJson. A refusal comes
// back as a result with its error set and nothing of what was read so far.
const QLatin1String kFormatName("corvantimble-protocol");
constexpr int kFormatVersion = 1;

ProtocolResult failure(const UserMessage &error)
{
    ProtocolResult result;
    result.error = error;
    return result;
}

} // namespace

// Tries the split between name and length from the left, so the first tail that parses is the
// longest. In "Wash 1 h 30 min" the tail "1 h 30 min" comes first and gives 5400 seconds with the
// name "Wash"; starting from the right would stop at "30 min" and leave "Wash 1 h" as the name.
std::optional<ProtocolStep> parseStepLine(const QString &input)
{
    // Tabs, runs of blanks and a trailing carriage return become single spaces or vanish, so
    // splitting at one space yields whole words.
    const QString line = input.simplified();
    // The longest tail of whole words that reads as a length, leaving a name in front.
    const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Starting at 1 keeps at least one word for the name; an empty or one-word line does not enter
    // the loop and gives nullopt.
    for (int first = 1; first < words.size(); ++first) {
        const qint64 seconds = ProtocolLength::parse(words.mid(first).join(QLatin1Char(' ')));
        if (seconds > 0) {
            ProtocolStep step;
            step.name = words.mid(0, first).join(QLatin1Char(' '));
            step.seconds = seconds;
            return step;
        }
    }
    return std::nullopt;
}

namespace {

// Lines numbered from `firstNumber`, as an editor shows them.
StepsResult parseLines(const QStringList &lines, int firstNumber)
{
    StepsResult result;
    for (int i = 0; i < lines.size(); ++i) {
        // Blank lines are skipped but still counted by i, so a later error names the line the user
        // sees.
        if (lines[i].trimmed().isEmpty())
            continue;
        const std::optional<ProtocolStep> step = parseStepLine(lines[i]);
        if (!step) {
            result.steps.clear();
            result.error =
                userMessage("ProtocolText", "Line %1 (\"%2\") has no length such as \"10 min\", "
                                            "\"1 h 30 min\", \"90 s\" or \"2:30\".")
                    .arg(firstNumber + i)
                    .arg(lines[i].trimmed().left(60));
            return result;
        }
        // Tested before the step is added: the 1000th is taken, the next one refuses the whole
        // list.
        if (int(result.steps.size()) >= kMaxSteps) {
            result.steps.clear();
            result.error =
                userMessage("ProtocolText", "A protocol has at most %1 steps.").arg(kMaxSteps);
            return result;
        }
        result.steps.push_back(*step);
    }
    return result;
}

} // namespace

// Blank text gives no steps and no error, so ok() alone does not say that there is anything to
// use.
StepsResult parseStepList(const QString &text)
{
    return parseLines(text.split(QLatin1Char('\n')), 1);
}

ProtocolResult parsePlainText(const QString &text)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    int first = 0;
    while (first < lines.size() && lines[first].trimmed().isEmpty())
        ++first;
    if (first == lines.size())
        return failure(userMessage("ProtocolText", "The file is empty."));
    ProtocolResult result;
    result.protocol.name = lines[first].simplified();
    StepsResult steps = parseLines(lines.mid(first + 1), first + 2);
    if (!steps.ok())
        return failure(steps.error);
    // An empty list is no error to parseLines, so a file that holds only a name is caught here.
    if (steps.steps.empty())
        return failure(userMessage("ProtocolText",
                                   "The protocol \"%1\" has no steps: after its name, "
                                   "write one step a line, such as \"Lyse 10 min\".")
                           .arg(result.protocol.name));
    result.protocol.steps = std::move(steps.steps);
    return result;
}

QByteArray toJson(const Protocol &protocol)
{
    QJsonArray steps;
    for (const ProtocolStep &step : protocol.steps) {
        steps.append(QJsonObject{{QStringLiteral("name"), step.name},
                                 {QStringLiteral("seconds"), step.seconds},
                                 {QStringLiteral("note"), step.note},
                                 {QStringLiteral("waitForMe"), step.waitForMe}});
    }
    const QJsonObject root{{QStringLiteral("format"), kFormatName},
                           {QStringLiteral("version"), kFormatVersion},
                           {QStringLiteral("name"), protocol.name},
                           {QStringLiteral("project"), protocol.project},
                           {QStringLiteral("description"), protocol.description},
                           {QStringLiteral("steps"), steps}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

ProtocolResult fromJson(const QByteArray &bytes)
{
    if (bytes.size() > kMaxFileBytes)
        return failure(userMessage("ProtocolText", "The file is too large to be a protocol."));
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return failure(userMessage("ProtocolText", "The file is not valid JSON (%1 at byte %2).")
                           .arg(parseError.errorString())
                           .arg(parseError.offset));
    if (!doc.isObject())
        return failure(userMessage("ProtocolText", "The file does not hold a protocol object."));
    const QJsonObject root = doc.object();
    // A missing or non-text "format" reads as an empty string, which differs from the name, so one
    // comparison covers these cases too.
    if (root.value(QStringLiteral("format")).toString() != kFormatName)
        return failure(userMessage("ProtocolText", "The file is not a Corvantimble protocol "
                                                   "(its \"format\" is not \"%1\").")
                           .arg(kFormatName));
    const QJsonValue version = root.value(QStringLiteral("version"));
    // Qt reports JSON numbers as doubles: 1 and 1.0 pass, while 2, 1.5 and the text "1" are
    // refused.
    if (!version.isDouble() || version.toDouble() != kFormatVersion)
        return failure(userMessage("ProtocolText",
                                   "The protocol file has a version this program does "
                                   "not read (it reads version %1).")
                           .arg(kFormatVersion));

    // Absent and null both count as success and leave *out at its default; only a value of another
    // type fails, for instance a "note" of 5.
    auto optionalString = [](const QJsonObject &o, const char *key, QString *out) {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull())
            return true;
        if (!v.isString())
            return false;
        *out = v.toString();
        return true;
    };

    ProtocolResult result;
    Protocol &p = result.protocol;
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
        if (!steps[i].isObject())
            return failure(userMessage("ProtocolText", "Step %1 is not an object.").arg(i + 1));
        const QJsonObject o = steps[i].toObject();
        ProtocolStep step;
        const QJsonValue name = o.value(QStringLiteral("name"));
        if (!name.isString() || name.toString().trimmed().isEmpty())
            return failure(userMessage("ProtocolText", "Step %1 has no name.").arg(i + 1));
        step.name = name.toString().trimmed();
        const QJsonValue seconds = o.value(QStringLiteral("seconds"));
        const double s = seconds.toDouble(-1);
        // A value that is no number reads as -1 and fails. The round trip through qint64 rejects
        // fractions: 90.5 becomes 90, which differs, while 90 stays 90. Zero fails the lower
        // bound.
        if (!seconds.isDouble() || s != double(qint64(s)) || s < 1 ||
            s > double(ProtocolLength::kMaxSeconds))
            return failure(userMessage("ProtocolText",
                                       "Step %1 (\"%2\") has no valid length: "
                                       "\"seconds\" must be a whole number from 1 to %3.")
                               .arg(i + 1)
                               .arg(step.name)
                               .arg(ProtocolLength::kMaxSeconds));
        step.seconds = qint64(s);
        if (!optionalString(o, "note", &step.note))
            return failure(
                userMessage("ProtocolText", "The note of step %1 must be text.").arg(i + 1));
        const QJsonValue wait = o.value(QStringLiteral("waitForMe"));
        // Absent and null mean false; 1 or "true" is refused rather than converted.
        if (!wait.isUndefined() && !wait.isNull() && !wait.isBool())
            return failure(
                userMessage("ProtocolText", "The \"waitForMe\" of step %1 must be true or false.")
                    .arg(i + 1));
        step.waitForMe = wait.toBool(false);
        p.steps.push_back(step);
    }
    return result;
}

ProtocolResult parseFile(const QByteArray &bytes)
{
    if (bytes.size() > kMaxFileBytes)
        return failure(userMessage("ProtocolText", "The file is too large to be a protocol."));
    QByteArray body = bytes;
    // A UTF-8 byte order mark would otherwise sit in front of the '{' and send a JSON file down
    // the plain text path.
    if (body.startsWith("\xEF\xBB\xBF"))
        body.remove(0, 3);
    // Trimmed only for the test, so leading blanks do not hide the brace. A plain text file whose
    // name starts with '{' is therefore read as JSON.
    if (body.trimmed().startsWith('{'))
        return fromJson(body);
    QStringDecoder decode(QStringDecoder::Utf8);
    const QString text = decode(body);
    // hasError() can only tell once the text has been decoded. A NUL is valid UTF-8, so it needs a
    // test of its own.
    if (decode.hasError() || text.contains(QChar(0)))
        return failure(userMessage("ProtocolText",
                                   "The file is neither a protocol's JSON nor plain "
                                   "UTF-8 text."));
    QString normalized = text;
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalized.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return parsePlainText(normalized);
}

} // namespace ProtocolText
