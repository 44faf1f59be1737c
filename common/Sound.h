// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <memory>

class QAudioOutput;
class QMediaPlayer;
class QTemporaryFile;

// A sound bundled with the application (":/resources/<name>"), played on request.
// Playing never waits and never fails loudly: with no audio device, no media plug-ins or no
// such resource the sound is simply silent. The media player is only built at the first
// play(), so a sound that never rings costs nothing and cannot disturb start-up.
class Sound : public QObject
{
    Q_OBJECT

public:
    // name is the file name in the bundled resources, e.g. "Temple.aiff".
    explicit Sound(const QString &name, QObject *parent = nullptr);
    ~Sound() override;

    // Whether the bundled resource exists; a missing one makes play() do nothing.
    bool isAvailable() const { return m_available; }
    QString resourcePath() const { return m_resourcePath; }

    // Starts the sound from its beginning (again, when it is still playing). Returns at once.
    void play();
    void stop();
    // Whether play() has set the player going and it has not ended or failed yet. Only the
    // player's own report: without an audio device this may stay true, so never wait on it.
    bool isPlaying() const;

    // The system alert sound.
    static void beep();

private:
    bool ensurePlayer();

    QString m_resourcePath;
    bool m_available = false;
    bool m_failed = false; // the player could not be set up; stay silent from then on
    std::unique_ptr<QTemporaryFile> m_file;
    // Declared after the file so that the player goes first.
    std::unique_ptr<QAudioOutput> m_output;
    std::unique_ptr<QMediaPlayer> m_player;
};
