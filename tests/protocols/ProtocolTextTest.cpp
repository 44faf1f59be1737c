// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocols/ProtocolText.h"

#include "protocols/Protocol.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

struct LengthCase
{
    const char *text;
    qint64 seconds; // -1: refused
};

TEST(ProtocolLength, ReadsTheLengthsPeopleWrite)
{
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
        {"5 M", -1}, // molar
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
    for (qint64 s : {1LL, 59LL, 60LL, 90LL, 3600LL, 5400LL, 86400LL, 187261LL}) {
        const QString text = ProtocolLength::format(s);
        EXPECT_EQ(ProtocolLength::parse(text), s) << text.toStdString();
    }
    EXPECT_EQ(ProtocolLength::format(5400), QStringLiteral("1 h 30 min"));
    EXPECT_EQ(ProtocolLength::format(90), QStringLiteral("1 min 30 s"));
}

// Lines as people write them: the length anywhere, none for a checklist step, and every
// line that could be read two ways refused with the reason.
TEST(ProtocolText, StepLinesAreReadOneWayOrRefused)
{
    const struct
    {
        const char *line;
        const char *name; // null: refused
        qint64 seconds;   // 0: a checklist step
        const char *says; // for a refused line: part of the reason
    } cases[] = {
        {"Lyse on ice 10 min", "Lyse on ice", 600, nullptr},
        {"Spin 1 h 30 min", "Spin", 5400, nullptr},
        {"Wash   90 s", "Wash", 90, nullptr},
        {"Incubate 2:30", "Incubate", 9000, nullptr},
        {"Spin 10 min at 4 C", "Spin at 4 C", 600, nullptr},
        {"Incubate 30 min RT", "Incubate RT", 1800, nullptr},
        {"Spin 13000 g 10 min", "Spin 13000 g", 600, nullptr},
        {"Add 250 µl P1 and invert 6 times", "Add 250 µl P1 and invert 6 times", 0, nullptr},
        {"Add 5 M NaCl", "Add 5 M NaCl", 0, nullptr},
        {"Spin at 4 C", "Spin at 4 C", 0, nullptr},
        {"Mix\tgently\x07now", "Mix gently now", 0, nullptr},
        {"Spin 30 min 1 h", nullptr, 0, "two lengths, \"30 min\" and \"1 h\""},
        {"Spin 5 min at 4 C 5 min", nullptr, 0, "\"5 min\" and \"5 min\""},
        {"Incubate 999999 h", nullptr, 0, "too long: a step lasts at most 24855 d 3 h 14 min"},
        {"Spin 0 min", nullptr, 0, "\"0 min\" is no length"},
        {"10 min", nullptr, 0, "no step name"},
        {"Incubate 1-2 h", nullptr, 0, "\"1-2 h\" is a range"},
        {"Dry 5–10 min", nullptr, 0, "\"5–10 min\" is a range"},
        {"Store at -20 C", "Store at -20 C", 0, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        const ProtocolText::LineResult r = ProtocolText::readStepLine(QString::fromUtf8(c.line));
        if (!c.name) {
            EXPECT_FALSE(r.step);
            EXPECT_TRUE(r.error.english().contains(QString::fromUtf8(c.says)))
                << r.error.english().toStdString();
            continue;
        }
        ASSERT_TRUE(r.step) << r.error.english().toStdString();
        EXPECT_EQ(r.step->name, QString::fromUtf8(c.name));
        EXPECT_EQ(r.step->seconds, c.seconds);
    }
}

TEST(ProtocolText, AmountLinesBelongToTheStepAbove)
{
    const auto r = ProtocolText::parseStepList(QString::fromUtf8(
        "Lyse 5 min\n- P1 buffer 250 µl\n  * Proteinase K 20 µl of 20 mg/ml\n• RNase 1,5 µl\n"));
    ASSERT_TRUE(r.ok()) << r.error.english().toStdString();
    ASSERT_EQ(r.steps.size(), 1u);
    const auto &a = r.steps[0].amounts;
    ASSERT_EQ(a.size(), 3u);
    EXPECT_EQ(a[0], (ProtocolAmount{QStringLiteral("P1 buffer"), 250, QStringLiteral("µl"), {}}));
    EXPECT_EQ(a[1], (ProtocolAmount{QStringLiteral("Proteinase K"), 20, QStringLiteral("µl"),
                                    QStringLiteral("of 20 mg/ml")}));
    EXPECT_EQ(a[2].amount, 1.5);
    EXPECT_EQ(a[1].text(4), QStringLiteral("Proteinase K 80 µl of 20 mg/ml"));
    EXPECT_EQ(a[2].text(3), QStringLiteral("RNase 4.5 µl"));

    for (const char *bad : {"- P1 buffer 250 µl\nLyse 5 min\n", "Lyse 5 min\n- P1 buffer\n"}) {
        const auto refused = ProtocolText::parseStepList(QString::fromUtf8(bad));
        EXPECT_FALSE(refused.ok()) << bad;
        EXPECT_TRUE(refused.error.english().contains(QStringLiteral("Line"))) << bad;
    }
}

TEST(ProtocolText, AStepListWithOneBadLineIsRefusedWhole)
{
    const auto good = ProtocolText::parseStepList(QStringLiteral("Lyse 10 min\n\n  Spin 5 min\n"));
    ASSERT_TRUE(good.ok()) << good.error.english().toStdString();
    ASSERT_EQ(good.steps.size(), 2u);
    EXPECT_EQ(good.steps[1].name, QStringLiteral("Spin"));

    const auto bad =
        ProtocolText::parseStepList(QStringLiteral("Lyse 10 min\nSpin 1 h 1 h\nWash 2 min"));
    EXPECT_FALSE(bad.ok());
    EXPECT_TRUE(bad.steps.empty());
    EXPECT_TRUE(bad.error.english().contains(QStringLiteral("Line 2")))
        << bad.error.english().toStdString();
}

TEST(ProtocolText, PlainFileIsANameThenSteps)
{
    const auto r = ProtocolText::parseFile("\r\nMiniprep\r\nLyse on ice 10 min\r\nSpin 1 h 30 "
                                           "min\r\n\r\nWash 90 s\r\nIncubate 2:30\r\n");
    ASSERT_TRUE(r.ok()) << r.error.english().toStdString();
    EXPECT_EQ(r.protocol.name, QStringLiteral("Miniprep"));
    ASSERT_EQ(r.protocol.steps.size(), 4u);
    EXPECT_EQ(r.protocol.steps[3].seconds, 9000);
    EXPECT_EQ(r.protocol.totalSeconds(), 600 + 5400 + 90 + 9000);

    // The error names the line as an editor numbers it (the name is line 2 here).
    const auto bad = ProtocolText::parseFile("\nMiniprep\nLyse 10 min\nSpin 99999999 d\n");
    EXPECT_FALSE(bad.ok());
    EXPECT_TRUE(bad.error.english().contains(QStringLiteral("Line 4")))
        << bad.error.english().toStdString();

    for (const QByteArray &refused :
         {QByteArray(""), QByteArray("Only a name\n\n"), QByteArray("Name\nStep 1 min\0x", 17),
          QByteArray("Name\n\xff\xfe 1 min\n")})
        EXPECT_FALSE(ProtocolText::parseFile(refused).ok()) << refused.toStdString();
}

TEST(ProtocolText, JsonRoundTripsEveryField)
{
    Protocol p;
    p.name = QStringLiteral("Western blot \"wet\"");
    p.project = QStringLiteral("Kinases");
    p.description = QStringLiteral("Tank transfer\nat 4 °C");
    p.steps = {
        {QStringLiteral("Transfer"), 5400, QStringLiteral("cold room"), true},
        {QStringLiteral("Block"), 3600, QString(), false},
        {QStringLiteral("Add milk"),
         0,
         QString(),
         false,
         {{QStringLiteral("milk powder"), 2.5, QStringLiteral("g"), QStringLiteral("in TBST")}}}};
    const QByteArray json = ProtocolText::toJson(p);
    const auto back = ProtocolText::fromJson(json);
    ASSERT_TRUE(back.ok()) << back.error.english().toStdString();
    EXPECT_EQ(back.protocol, p);
    // A file's line breaks and tabs fold to spaces.
    p.description = QStringLiteral("Tank transfer at 4 °C");
    EXPECT_EQ(ProtocolText::parseFile(json).protocol, p);
    const QJsonObject root = QJsonDocument::fromJson(json).object();
    EXPECT_EQ(root.value("format").toString(), QStringLiteral("corvantimble-protocol"));
    EXPECT_EQ(root.value("version").toInt(), 2);
}

TEST(ProtocolText, AVersionOneFileIsStillRead)
{
    const auto r = ProtocolText::fromJson(R"({"format": "corvantimble-protocol", "version": 1,
        "name": "Miniprep", "project": "Cloning", "description": "Alkaline lysis",
        "steps": [{"name": "Lyse on ice", "seconds": 600, "note": "keep on ice",
                   "waitForMe": false},
                  {"name": "Spin", "seconds": 5400, "note": "", "waitForMe": true}]})");
    ASSERT_TRUE(r.ok()) << r.error.english().toStdString();
    ASSERT_EQ(r.protocol.steps.size(), 2u);
    EXPECT_EQ(r.protocol.steps[1], (ProtocolStep{QStringLiteral("Spin"), 5400, QString(), true}));
    // In version 1 every step has a length.
    EXPECT_FALSE(ProtocolText::fromJson(R"({"format": "corvantimble-protocol", "version": 1,
        "name": "x", "steps": [{"name": "a"}]})")
                     .ok());
    // Control characters in a file's texts become spaces.
    const auto folded = ProtocolText::parseFile(R"({"format": "corvantimble-protocol",
        "version": 2, "name": "Miniprep", "steps": [{"name": "a	b", "note": "x
y"}]})");
    ASSERT_TRUE(folded.ok());
    EXPECT_EQ(folded.protocol.name, QStringLiteral("Mini prep"));
    EXPECT_EQ(folded.protocol.steps[0].name, QStringLiteral("a b"));
    EXPECT_EQ(folded.protocol.steps[0].note, QStringLiteral("x y"));
    EXPECT_TRUE(folded.protocol.steps[0].isChecklist());
}

TEST(ProtocolText, JsonThatIsNoProtocolIsRefusedWithAReason)
{
    const struct
    {
        const char *json;
        const char *says;
    } cases[] = {
        {"{", "not valid JSON"},
        {"[1,2]", "holds a JSON list; a protocol file holds one object"},
        {R"({"name":"x","steps":[{"name":"a","seconds":60}]})", "format"},
        {R"({"format":"corvantimble-protocol","version":3,"name":"x","steps":[]})", "version"},
        {R"({"format":"corvantimble-protocol","version":2,"name":"x",
             "steps":[{"name":"a","amounts":[{"reagent":"P1"}]}]})",
         "Amount 1 of step 1"},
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
    for (const auto &c : cases) {
        const auto r = ProtocolText::fromJson(QByteArray(c.json));
        EXPECT_FALSE(r.ok()) << c.json;
        EXPECT_TRUE(r.error.english().contains(QLatin1String(c.says)))
            << r.error.english().toStdString();
    }
    EXPECT_FALSE(ProtocolText::fromJson(QByteArray(ProtocolText::kMaxFileBytes + 1, ' ')).ok());
}

} // namespace
