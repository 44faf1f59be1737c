// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocols/ProtocolText.h"

#include "protocols/Protocol.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

// Tests how typed lengths, step lines, plain text files and JSON become protocols, and how they
// are written back. The cases build on each other: a length is parsed alone, then from the end of
// a step line, then in a list of lines, then in a file that starts with a name. Most tests run a
// table of inputs with the expected result, and refused input must also give a reason that names
// the line, step or field at fault.
struct LengthCase
{
    const char *text;
    qint64 seconds; // -1: refused
};

TEST(ProtocolLength, ReadsTheLengthsPeopleWrite)
{
    // A length is numbers with units, or a colon form read as hours first: "2:30" is 2 x 3600 + 30
    // x 60 = 9000 s, not two and a half minutes, and "1:02:03" is 3600 + 120 + 3 = 3723 s. Units
    // run from large to small, each at most once. "2:75" fails on its minutes, "0.2 s" holds no
    // full second, and "99999999 d" is too long although its seconds would fit in 64 bits.
    const LengthCase cases[] = {
        {"10 min", 600},
        {"1 h 30 min", 5400},
        {"90 s", 90},
        {"2:30", 9000},
        {"1:02:03", 3723},
        {"10min", 600},
        {"2 d 4 h", 187200},
        {"1.5 h", 5400},
        {"1,5 h", 5400},
        {"3 hours 5 minutes", 11100},
        {" 45 sec ", 45},
        {"1 H 2 MIN", 3720},
        // Refused: no unit, no number, zero, units out of order or twice, junk around it.
        {"10", -1},
        {"min", -1},
        {"0 min", -1},
        {"0:00", -1},
        {"30 min 1 h", -1},
        {"5 min 5 min", -1},
        {"10 min ice", -1},
        {"about 10 min", -1},
        {"2:75", -1},
        {"", -1},
        {"10 parsecs", -1},
        {"0.2 s", -1},
        {"99999999 d", -1},
    };
    for (const LengthCase &c : cases)
        EXPECT_EQ(ProtocolLength::parse(QString::fromUtf8(c.text)), c.seconds) << c.text;
}

TEST(ProtocolLength, FormatReadsBackToTheSameLength)
{
    // The values sit on and around the unit borders. 187261 is 2 d 4 h 1 min 1 s, so it needs
    // every unit at once.
    for (qint64 s : {1LL, 59LL, 60LL, 90LL, 3600LL, 5400LL, 86400LL, 187261LL}) {
        const QString text = ProtocolLength::format(s);
        EXPECT_EQ(ProtocolLength::parse(text), s) << text.toStdString();
    }
    EXPECT_EQ(ProtocolLength::format(5400), QStringLiteral("1 h 30 min"));
    EXPECT_EQ(ProtocolLength::format(90), QStringLiteral("1 min 30 s"));
}

TEST(ProtocolText, StepLineTakesTheLengthFromTheEnd)
{
    // The longest length at the end is taken: "Spin 1 h 30 min" gives 5400 s, not a step called
    // "Spin 1 h". A length further left stays in the name, as in "Spin 5 min at 4 C 5 min".
    const struct
    {
        const char *line;
        const char *name;
        qint64 seconds;
    } cases[] = {
        {"Lyse on ice 10 min", "Lyse on ice", 600},
        {"Spin 1 h 30 min", "Spin", 5400},
        {"Wash   90 s", "Wash", 90},
        {"Incubate 2:30", "Incubate", 9000},
        {"Spin 5 min at 4 C 5 min", "Spin 5 min at 4 C", 300},
    };
    for (const auto &c : cases) {
        const auto step = ProtocolText::parseStepLine(QString::fromUtf8(c.line));
        ASSERT_TRUE(step) << c.line;
        EXPECT_EQ(step->name, QString::fromUtf8(c.name));
        EXPECT_EQ(step->seconds, c.seconds);
        // A plain line has no way to ask for a wait, so the flag stays off.
        EXPECT_FALSE(step->waitForMe);
    }
    // These lack a length, lack a name, end in a unit that is not one of time, or are empty.
    for (const char *line : {"Lyse on ice", "10 min", "Spin at 4 C", ""})
        EXPECT_FALSE(ProtocolText::parseStepLine(QString::fromUtf8(line))) << line;
}

TEST(ProtocolText, AStepListWithOneBadLineIsRefusedWhole)
{
    // Blank lines are skipped and indentation is dropped, so this gives two steps.
    const auto good = ProtocolText::parseStepList(QStringLiteral("Lyse 10 min\n\n  Spin 5 min\n"));
    ASSERT_TRUE(good.ok()) << good.error.english().toStdString();
    ASSERT_EQ(good.steps.size(), 2u);
    EXPECT_EQ(good.steps[1].name, QStringLiteral("Spin"));

    const auto bad = ProtocolText::parseStepList(QStringLiteral("Lyse 10 min\nSpin\nWash 2 min"));
    EXPECT_FALSE(bad.ok());
    // The good first line is dropped too, so a caller never gets part of a list.
    EXPECT_TRUE(bad.steps.empty());
    EXPECT_TRUE(bad.error.english().contains(QStringLiteral("Line 2")))
        << bad.error.english().toStdString();
}

TEST(ProtocolText, PlainFileIsANameThenSteps)
{
    // Blank lines before the name and between steps are passed over, and Windows line ends do not
    // stick to the names.
    const auto r = ProtocolText::parseFile("\r\nMiniprep\r\nLyse on ice 10 min\r\nSpin 1 h 30 "
                                           "min\r\n\r\nWash 90 s\r\nIncubate 2:30\r\n");
    ASSERT_TRUE(r.ok()) << r.error.english().toStdString();
    EXPECT_EQ(r.protocol.name, QStringLiteral("Miniprep"));
    ASSERT_EQ(r.protocol.steps.size(), 4u);
    EXPECT_EQ(r.protocol.steps[3].seconds, 9000);
    EXPECT_EQ(r.protocol.totalSeconds(), 600 + 5400 + 90 + 9000);

    // The error names the line as an editor numbers it (the name is line 2 here).
    const auto bad = ProtocolText::parseFile("\nMiniprep\nLyse 10 min\nSpin it\n");
    EXPECT_FALSE(bad.ok());
    EXPECT_TRUE(bad.error.english().contains(QStringLiteral("Line 4")))
        << bad.error.english().toStdString();

    // In turn: nothing at all, a name without steps, a NUL inside the text, and bytes that are not
    // UTF-8. The NUL case passes its length of 17, because a QByteArray made from the bare literal
    // would stop at the NUL.
    for (const QByteArray &refused :
         {QByteArray(""), QByteArray("Only a name\n\n"), QByteArray("Name\nStep 1 min\0x", 17),
          QByteArray("Name\n\xff\xfe 1 min\n")})
        EXPECT_FALSE(ProtocolText::parseFile(refused).ok()) << refused.toStdString();
}

TEST(ProtocolText, JsonRoundTripsEveryField)
{
    Protocol p;
    // The quotes here, and the line break and degree sign in the description, have to be escaped
    // or encoded properly to come back unchanged.
    p.name = QStringLiteral("Western blot \"wet\"");
    p.project = QStringLiteral("Kinases");
    p.description = QStringLiteral("Tank transfer\nat 4 °C");
    p.steps = {{QStringLiteral("Transfer"), 5400, QStringLiteral("cold room"), true},
               {QStringLiteral("Block"), 3600, QString(), false}};
    const QByteArray json = ProtocolText::toJson(p);
    const auto back = ProtocolText::fromJson(json);
    ASSERT_TRUE(back.ok()) << back.error.english().toStdString();
    EXPECT_EQ(back.protocol, p);
    // parseFile takes both kinds of file and recognises JSON by its content, so a caller need not
    // know which one it has.
    EXPECT_EQ(ProtocolText::parseFile(json).protocol, p);
    const QJsonObject root = QJsonDocument::fromJson(json).object();
    EXPECT_EQ(root.value("format").toString(), QStringLiteral("corvantimble-protocol"));
    EXPECT_EQ(root.value("version").toInt(), 1);
}

TEST(ProtocolText, JsonThatIsNoProtocolIsRefusedWithAReason)
{
    // Each input breaks one rule, and the second text is a fragment that the English message must
    // contain, so a refusal for another reason fails the test.
    const struct
    {
        const char *json;
        const char *says;
    } cases[] = {
        {"{", "not valid JSON"},
        {"[1,2]", "does not hold"},
        {R"({"name":"x","steps":[{"name":"a","seconds":60}]})", "format"},
        {R"({"format":"corvantimble-protocol","version":2,"name":"x","steps":[]})", "version"},
        {R"({"format":"corvantimble-protocol","version":1,"name":" ","steps":[]})", "no name"},
        {R"({"format":"corvantimble-protocol","version":1,"name":"x","steps":[]})", "no steps"},
        {R"({"format":"corvantimble-protocol","version":1,"name":"x","steps":[{"name":"a"}]})",
         "length"},
        {R"({"format":"corvantimble-protocol","version":1,"name":"x",
             "steps":[{"name":"a","seconds":60},{"name":"b","seconds":1.5}]})",
         "Step 2"},
        {R"({"format":"corvantimble-protocol","version":1,"name":"x",
             "steps":[{"name":"a","seconds":-5}]})",
         "length"},
        {R"({"format":"corvantimble-protocol","version":1,"name":"x",
             "steps":[{"name":"a","seconds":60,"waitForMe":"yes"}]})",
         "waitForMe"},
        {R"({"format":"corvantimble-protocol","version":1,"name":"x","project":7,
             "steps":[{"name":"a","seconds":60}]})",
         "project"},
    };
    // Wrong types are refused instead of converted: "yes" is no flag, 7 is no project and 1.5 is
    // no number of seconds. Steps count from 1 in messages, so the fault in the second element is
    // reported as "Step 2".
    for (const auto &c : cases) {
        const auto r = ProtocolText::fromJson(QByteArray(c.json));
        EXPECT_FALSE(r.ok()) << c.json;
        EXPECT_TRUE(r.error.english().contains(QLatin1String(c.says)))
            << r.error.english().toStdString();
    }
    EXPECT_FALSE(ProtocolText::fromJson(QByteArray(ProtocolText::kMaxFileBytes + 1, ' ')).ok());
}

} // namespace
