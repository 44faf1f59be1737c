// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/Sound.h"

#include <QApplication>
#include <QAudioOutput>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QTemporaryFile>
#include <QUrl>
#include <QtDebug>

// Plays one bundled resource through Qt Multimedia. The constructor only checks that the resource
// exists; play() goes through ensurePlayer(), which copies it out and joins file, output and
// player. A non-null m_player marks that set-up as complete, so stop() and isPlaying() test it and
// build nothing themselves. Failures go to the log, not to the caller.
Sound::Sound(const QString &name, QObject *parent)
    : QObject(parent), m_resourcePath(QStringLiteral(":/resources/") + name)
{
    m_available = !name.isEmpty() && QFileInfo(m_resourcePath).isFile();
    if (!m_available)
        qInfo("Sound: no bundled sound %s, the alarm stays silent", qPrintable(name));
}

// Defined here because the unique_ptr members need the complete types, which the header only
// forward-declares.
Sound::~Sound() = default;

// The media back end reads plain files most reliably, so the bundled sound is copied to a
// temporary file once, which lives as long as this object.
bool Sound::ensurePlayer()
{
    if (m_player)
        return true;
    if (!m_available || m_failed)
        return false;

    QFile resource(m_resourcePath);
    auto file = std::make_unique<QTemporaryFile>(QDir::tempPath() +
                                                 QStringLiteral("/corvantimble-XXXXXX.") +
                                                 QFileInfo(m_resourcePath).suffix());
    // The flush brings out write errors, such as a full disk, before a player is built on the
    // copy.
    if (!resource.open(QIODevice::ReadOnly) || !file->open() ||
        file->write(resource.readAll()) != resource.size() || !file->flush()) {
        qWarning("Sound: cannot prepare %s for playing", qPrintable(m_resourcePath));
        m_failed = true;
        return false;
    }
    // Closing keeps the file on disk; QTemporaryFile removes it only when destroyed.
    file->close();
    m_file = std::move(file);

    m_output = std::make_unique<QAudioOutput>();
    m_player = std::make_unique<QMediaPlayer>();
    m_player->setAudioOutput(m_output.get());
    connect(m_player.get(), &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error, const QString &message) {
                qInfo("Sound: %s: %s", qPrintable(m_resourcePath), qPrintable(message));
            });
    m_player->setSource(QUrl::fromLocalFile(m_file->fileName()));
    return true;
}

void Sound::play()
{
    if (!ensurePlayer())
        return;
    // play() alone would not rewind a sound that is still playing or paused.
    if (m_player->playbackState() != QMediaPlayer::StoppedState)
        m_player->setPosition(0);
    m_player->play();
}

void Sound::stop()
{
    if (m_player)
        m_player->stop();
}

bool Sound::isPlaying() const
{
    return m_player && m_player->playbackState() == QMediaPlayer::PlayingState;
}

void Sound::beep()
{
    QApplication::beep();
}
