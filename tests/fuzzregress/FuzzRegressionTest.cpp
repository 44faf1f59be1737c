// SPDX-License-Identifier: GPL-3.0-or-later
// Replays every input of the fuzz corpora and every input a fuzz run once found crashing
// (fuzz/corpus/TARGET, fuzz/regressions/TARGET) through the same reader calls the fuzz
// targets make, in the normal build: none may crash, hang or trip a sanitizer.
#include "fuzz/FuzzEntries.h"

#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct Target
{
    const char *name;
    void (*replay)(const QByteArray &data, const QString &scratch);
};

const Target kTargets[] = {
    {"typedstream",
     [](const QByteArray &d, const QString &s) {
         fuzzentry::typedstream(d);
         fuzzentry::typedstreamFiles(d, s);
     }},
    {"rtf", [](const QByteArray &d, const QString &) { fuzzentry::rtfText(d); }},
    {"rtfd", [](const QByteArray &d, const QString &s) { fuzzentry::rtfdBundle(d, s); }},
};

class FuzzRegression : public ::testing::TestWithParam<Target>
{
};

TEST_P(FuzzRegression, EveryKeptInputReadsWithoutCrashing)
{
    // The readers warn about every broken part; the inputs are broken on purpose.
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext &, const QString &message) {
            if (type == QtFatalMsg)
                ADD_FAILURE() << message.toStdString();
        });
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    int replayed = 0;
    for (const char *folder : {"corpus", "regressions"}) {
        const QString dir = QStringLiteral(CORVANTIMBLE_SOURCE_DIR "/fuzz/%1/%2")
                                .arg(QLatin1String(folder), QLatin1String(GetParam().name));
        QDirIterator it(dir, QDir::Files | QDir::Hidden);
        while (it.hasNext()) {
            QFile file(it.next());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
            SCOPED_TRACE(file.fileName().toStdString());
            GetParam().replay(file.readAll(), scratch.filePath(QStringLiteral("bundle")));
            ++replayed;
        }
    }
    qInstallMessageHandler(previous);
    // The seeds are committed: an empty folder means the corpus went missing.
    EXPECT_GT(replayed, 0);
    RecordProperty("inputs", replayed);
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzRegression, ::testing::ValuesIn(kTargets),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
