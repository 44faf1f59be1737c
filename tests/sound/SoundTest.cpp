// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/Sound.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <gtest/gtest.h>

namespace {

TEST(Sound, AlarmIsBundledAsAiff)
{
    QFile file(QStringLiteral(":/resources/Temple.aiff"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray data = file.readAll();
    ASSERT_GT(data.size(), 12);
    EXPECT_EQ(data.left(4), QByteArray("FORM"));
    EXPECT_EQ(data.mid(8, 4), QByteArray("AIFF"));
    // The chunk size in the header covers the rest of the file, so the copy is whole.
    const quint32 size = (quint8(data[4]) << 24) | (quint8(data[5]) << 16) |
                         (quint8(data[6]) << 8) | quint8(data[7]);
    EXPECT_EQ(qsizetype(size) + 8, data.size());

    Sound sound(QStringLiteral("Temple.aiff"));
    EXPECT_TRUE(sound.isAvailable());
}

// The test machine has no audio device: playing, playing again, stopping and destroying a
// playing sound must all return at once and leave the event loop working.
TEST(Sound, PlaysWithoutAudioDeviceWithoutHanging)
{
    QElapsedTimer elapsed;
    elapsed.start();
    {
        Sound sound(QStringLiteral("Temple.aiff"));
        sound.play();
        QCoreApplication::processEvents();
        sound.play();
        QCoreApplication::processEvents();
        sound.stop();
        sound.play();
        QCoreApplication::processEvents();
    }
    Sound::beep();
    // A generous bound: a hang would be minutes; the media back end's first start may take a
    // second or two while it scans its plug-ins.
    EXPECT_LT(elapsed.elapsed(), 30000);
}

TEST(Sound, MissingResourceIsSilent)
{
    for (const QString &name : {QStringLiteral("NoSuchSound.aiff"), QString()}) {
        Sound sound(name);
        EXPECT_FALSE(sound.isAvailable());
        sound.play();
        EXPECT_FALSE(sound.isPlaying());
        sound.stop();
    }
}

} // namespace
