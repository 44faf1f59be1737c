// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocols/ProtocolText.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringConverter>
#include <QStringDecoder>
#include <QStringList>

namespace ProtocolText {

namespace {

// Turns typed or imported text into protocol steps and renders steps back as readable lines.
// parseFile picks the form from the first non-blank byte: JSON goes to fromJson, other text to
// parsePlainText, which takes the name and hands the remaining lines to parseLines. There an
// amount line goes to parseAmount and another non-blank line to readStepLine, which lets lengthsIn
// find the time and keeps the words around it as the step's name. No state is kept between calls;
// the first refusal ends the reading and travels up as a UserMessage.
ProtocolResult failure(const UserMessage &error)
{
    ProtocolResult result;
    result.error = error;
    return result;
}

// A time written in a line: its place and its text.
struct LengthAt
{
    // Half-open positions in the very string given to lengthsIn; text() must get that same string.
    qsizetype start = 0;
    qsizetype end = 0;
    double unit = 0; // seconds of its smallest unit; 0 for "H:MM"
    QString text(const QString &line) const { return line.mid(start, end - start); }
};

// Every length in the line: a clock time ("2:30"), or "number unit" pairs with larger units
// first ("1 h 30 min"); pairs of other units ("4 C", "250 µl") are no length.
std::vector<LengthAt> lengthsIn(const QString &line)
{
    // The lookbehind keeps digits inside a word or number from starting a match, so the 1 of "P1"
    // is passed over. Group 1 is a clock time whose later parts run from 00 to 59; groups 2 and 3
    // are a number and its unit.
    static const QRegularExpression token(QStringLiteral(
        "(?<![\\w.,:])(?:(\\d{1,6}:[0-5]\\d(?::[0-5]\\d)?)|(\\d{1,9}(?:[.,]\\d{1,6})?)\\s*"
        "([A-Za-z]+))(?![\\w:])"));
    std::vector<LengthAt> lengths;
    // True only while the last match was a number with a time unit, so a clock time or a pair such
    // as "4 C" stops the next pair from being merged.
    bool extendable = false;
    auto matches = token.globalMatch(line);
    while (matches.hasNext()) {
        const auto m = matches.next();
        if (m.hasCaptured(1)) {
            lengths.push_back({m.capturedStart(), m.capturedEnd(), 0});
            extendable = false;
            continue;
        }
        // Parsing "1 " plus the unit gives the seconds in one such unit, and a result of 0 or less
        // marks a word that is no time unit. The pair's own number plays no part here.
        const double unit = double(ProtocolLength::parse(QStringLiteral("1 ") + m.captured(3)));
        if (unit <= 0) {
            extendable = false;
            continue;
        }
        // "1 h 30 min" is one length; "30 min 1 h" two.
        if (extendable && unit < lengths.back().unit &&
            line.mid(lengths.back().end, m.capturedStart() - lengths.back().end)
                .trimmed()
                .isEmpty()) {
            // For "1 h 30 min" the unit drops from 3600 to 60 and the end moves past "min".
            // Keeping the smaller unit lets seconds follow but makes a further "20 min" a second
            // length. The gap must be blank, because words between two pairs separate them.
            lengths.back().end = m.capturedEnd();
            lengths.back().unit = unit;
        } else {
            lengths.push_back({m.capturedStart(), m.capturedEnd(), unit});
        }
        extendable = true;
    }
    return lengths;
}

QString quoted(const QString &line)
{
    // Cuts the line to 60 characters so that a refusal quoting it stays short.
    return line.trimmed().left(60);
}

} // namespace

QString foldControls(const QString &text)
{
    QString folded = text;
    // Replaces one character by one space, so the text keeps its length; runs of spaces are left
    // for callers to collapse with simplified().
    for (QChar &c : folded)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    return folded;
}

void foldControls(Protocol &protocol)
{
    // Names are also collapsed to single spaces and trimmed, as readStepLine does for names read
    // from text; the other fields keep their spacing.
    protocol.name = foldControls(protocol.name).simplified();
    protocol.project = foldControls(protocol.project);
    protocol.description = foldControls(protocol.description);
    for (ProtocolStep &step : protocol.steps) {
        step.name = foldControls(step.name).simplified();
        step.note = foldControls(step.note);
        for (ProtocolAmount &a : step.amounts) {
            a.reagent = foldControls(a.reagent);
            a.unit = foldControls(a.unit);
            a.detail = foldControls(a.detail);
        }
    }
}

LineResult readStepLine(const QString &input)
{
    LineResult result;
    // Positions found below refer to this folded line, not to the input, so later cuts must be
    // made from it too.
    const QString line = foldControls(input).simplified();
    // "Incubate 1-2 h" is a range, not a length: which end is meant is the user's to say.
    static const QRegularExpression range(QStringLiteral(
        "(?<![\\w.,:])\\d{1,9}(?:[.,]\\d{1,6})?\\s*[-\u2013]\\s*\\d{1,9}(?:[.,]\\d{1,6})?\\s*"
        "([A-Za-z]+)(?![\\w:])"));
    // Must run before lengthsIn, which would accept the "2 h" of "1-2 h" and leave "Incubate 1-"
    // as the name. Ranges of other units, such as "4-8 C", pass because their unit does not parse
    // as a time.
    for (auto ranges = range.globalMatch(line); ranges.hasNext();) {
        const auto m = ranges.next();
        if (ProtocolLength::parse(QStringLiteral("1 ") + m.captured(1)) > 0) {
            result.error = userMessage("ProtocolText",
                                       "\"%1\" is a range: write the one length the step takes.")
                               .arg(m.captured(0));
            return result;
        }
    }
    const std::vector<LengthAt> lengths = lengthsIn(line);
    if (lengths.size() > 1) {
        result.error =
            userMessage("ProtocolText", "it has two lengths, \"%1\" and \"%2\": a step has one.")
                .arg(lengths[0].text(line))
                .arg(lengths[1].text(line));
        return result;
    }
    ProtocolStep step;
    QString name = line;
    if (lengths.size() == 1) {
        const QString text = lengths[0].text(line);
        const qint64 seconds = ProtocolLength::parseChecked(text);
        // Tested before the general negative check, which would otherwise report an overlong time
        // as no length at all.
        if (seconds == -2) {
            result.error =
                userMessage("ProtocolText", "\"%1\" is too long: a step lasts at most %2.")
                    .arg(text)
                    .arg(ProtocolLength::format(ProtocolLength::kMaxSeconds));
            return result;
        }
        if (seconds < 0) {
            result.error =
                userMessage("ProtocolText", "\"%1\" is no length: a step lasts at least 1 s.")
                    .arg(text);
            return result;
        }
        step.seconds = seconds;
        // "Lyse 5 min, invert" is "Lyse, invert": punctuation after the length stays with
        // the word before it.
        const QString before = line.left(lengths[0].start).trimmed();
        const QString after = line.mid(lengths[0].end).trimmed();
        // "Spin 10 min at 4 C" gets a space and becomes "Spin at 4 C", while a comma or full stop
        // after the length is attached directly. The final simplified() removes the leading space
        // when the length opens the line.
        const bool joined = after.isEmpty() || after.front().isPunct();
        name = (before + (joined ? QString() : QStringLiteral(" ")) + after).simplified();
    }
    // Catches a line that held nothing but a length, such as "10 min", as well as a blank one.
    if (name.isEmpty()) {
        result.error = userMessage("ProtocolText", "it has no step name.");
        return result;
    }
    step.name = name;
    result.step = step;
    return result;
}

std::optional<ProtocolStep> parseStepLine(const QString &line)
{
    // Drops the reason for a refusal; callers that have to show it use readStepLine.
    return readStepLine(line).step;
}

std::optional<ProtocolAmount> parseAmount(const QString &input)
{
    const QString text = foldControls(input).simplified();
    // The first number that is a word of its own, the unit right after it.
    static const QRegularExpression number(
        QStringLiteral("(?<![\\w.,])(\\d{1,9}(?:[.,]\\d{1,6})?)(?!\\d)(?:\\s*"
                       "([^\\s\\d.,][^\\s]*))?"));
    // Only the first match counts: "Proteinase K 20 µl of 20 mg/ml" gives the reagent "Proteinase
    // K", 20, the unit "µl" and the detail "of 20 mg/ml". Without a unit after the number, group 2
    // is empty and the amount is still accepted.
    const auto m = number.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    ProtocolAmount amount;
    amount.reagent = text.left(m.capturedStart()).trimmed();
    QString value = m.captured(1);
    value.replace(QLatin1Char(','), QLatin1Char('.'));
    amount.amount = value.toDouble();
    amount.unit = m.captured(2);
    amount.detail = text.mid(m.capturedEnd()).trimmed();
    return amount;
}

namespace {

bool isAmountLine(const QString &line)
{
    const QString t = line.trimmed();
    return t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('*')) ||
           t.startsWith(QChar(0x2022));
}

// Lines numbered from `firstNumber`, as an editor shows them.
StepsResult parseLines(const QStringList &lines, int firstNumber)
{
    StepsResult result;
    // Clears the steps gathered so far, so a refused list comes back with an error and no partial
    // result.
    auto refuse = [&result](const UserMessage &why) {
        result.steps.clear();
        result.error = why;
        return result;
    };
    for (int i = 0; i < lines.size(); ++i) {
        const QString &line = lines[i];
        if (line.trimmed().isEmpty())
            continue;
        // Blank lines are skipped but still counted, which keeps the number in a message equal to
        // the line in the user's editor.
        const int number = firstNumber + i;
        if (isAmountLine(line)) {
            // Also guards the back() call below, which needs at least one step.
            if (result.steps.empty())
                return refuse(
                    userMessage("ProtocolText", "Line %1 (\"%2\") is an amount before any step.")
                        .arg(number)
                        .arg(quoted(line)));
            // Trimming comes first so that mid(1) removes the marker and not an indenting space.
            const std::optional<ProtocolAmount> amount = parseAmount(line.trimmed().mid(1));
            if (!amount)
                return refuse(userMessage("ProtocolText",
                                          "Line %1 (\"%2\") is an amount without a number, "
                                          "such as \"- P1 buffer 250 µl\".")
                                  .arg(number)
                                  .arg(quoted(line)));
            result.steps.back().amounts.push_back(*amount);
            continue;
        }
        const LineResult read = readStepLine(line);
        if (!read.step)
            return refuse(userMessage("ProtocolText", "Line %1 (\"%2\") is refused: %3")
                              .arg(number)
                              .arg(quoted(line))
                              .arg(read.error));
        // Checked before adding, so exactly kMaxSteps steps are accepted and one more refuses the
        // list. Amounts do not count towards it.
        if (int(result.steps.size()) >= kMaxSteps)
            return refuse(
                userMessage("ProtocolText", "A protocol has at most %1 steps.").arg(kMaxSteps));
        result.steps.push_back(*read.step);
    }
    return result;
}

} // namespace

StepsResult parseStepList(const QString &text)
{
    // Splits on line feeds alone; a carriage return left at a line's end disappears when the line
    // is trimmed or simplified.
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
    result.protocol.name = foldControls(lines[first]).simplified();
    StepsResult steps = parseLines(lines.mid(first + 1), first + 2);
    if (!steps.ok())
        return failure(steps.error);
    if (steps.steps.empty())
        return failure(userMessage("ProtocolText",
                                   "The protocol \"%1\" has no steps: after its name, "
                                   "write one step a line, such as \"Lyse 10 min\".")
                           .arg(result.protocol.name));
    result.protocol.steps = std::move(steps.steps);
    return result;
}

ProtocolResult parseFile(const QByteArray &bytes)
{
    if (bytes.size() > kMaxFileBytes)
        return failure(userMessage("ProtocolText", "The file is too large to be a protocol."));
    QByteArray body = bytes;
    // The byte order mark must go before the first character is examined, or JSON behind it would
    // be taken for plain text.
    if (body.startsWith("\xEF\xBB\xBF"))
        body.remove(0, 3);
    const QByteArray start = body.trimmed().left(1);
    if (start == "{" || start == "[") {
        ProtocolResult result = fromJson(body);
        // Needed on this path only, since the plain text readers fold their lines as they go.
        if (result.ok())
            foldControls(result.protocol);
        return result;
    }
    QStringDecoder decode(QStringDecoder::Utf8);
    const QString text = decode(body);
    // hasError() means something only after the conversion above has run. A zero character is
    // valid UTF-8, so it needs its own test.
    if (decode.hasError() || text.contains(QChar(0)))
        return failure(userMessage("ProtocolText",
                                   "The file is neither a protocol's JSON nor plain "
                                   "UTF-8 text."));
    QString normalized = text;
    // Pairs go first: replacing lone carriage returns before them would turn one line end into two
    // and throw off the line numbers in messages.
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalized.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return parsePlainText(normalized);
}

QString stepsAsRead(const std::vector<ProtocolStep> &steps, bool shown)
{
    QStringList lines;
    for (size_t i = 0; i < steps.size(); ++i) {
        const ProtocolStep &step = steps[i];
        QString line =
            QStringLiteral("%1. %2: %3").arg(i + 1).arg(step.name, step.lengthText(shown));
        if (step.waitForMe)
            line += shown ? QCoreApplication::translate("ProtocolText", ", then wait for me")
                          : QStringLiteral(", then wait for me");
        lines << line;
        for (const ProtocolAmount &a : step.amounts)
            lines << QStringLiteral("    - ") + a.text();
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace ProtocolText
