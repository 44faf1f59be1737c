// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>
#include <memory>

class MainWindow;
class QActionGroup;
class QSettings;
class QMenu;
class QTimer;

// What the tray shows of the alarms, and the alarm that keeps asking.
//
// The tray icon's tooltip names the next experiment to finish and its remaining time (from
// the page's summary items). While a finished or due sheet waits for its answer the icon and
// tooltip say so, and, when the user has chosen it, the alarm sounds again every 30 seconds,
// minute or 5 minutes until the sheet is answered (default off: the single alarm).
class AlarmStatus : public QObject
{
    Q_OBJECT

public:
    static const QString kRepeatKey; // the setting: seconds between sounds, 0 for off
    static const QVector<int> kRepeatChoices;

    // settingsFile: an INI file for the setting instead of the program's settings (tests).
    explicit AlarmStatus(MainWindow *window, const QString &settingsFile = {},
                         QObject *parent = nullptr);
    ~AlarmStatus() override;

    // Once a second (a real timer calls it; tests call it after moving the fake clock).
    void tick();

    int repeatSeconds() const { return m_repeatSeconds; }
    // Kept in the settings. Values other than the choices are taken as off.
    void setRepeatSeconds(int seconds);
    // "Repeat Alarm" with its choices, checkable; added to the File menu.
    QMenu *repeatMenu() const;

    bool waiting() const { return m_waiting; }
    QString toolTip() const;
    // The tooltip text: the program, what waits, and the next experiment to finish.
    static QString toolTipText(const QString &nextName, const QString &remaining, bool waiting);

private:
    void nextExperimentChanged(const QString &name, const QString &remaining);
    void showInTray();

    std::unique_ptr<QSettings> settings() const;

    MainWindow *m_window;
    QString m_settingsFile;
    QPointer<QMenu> m_menu; // in the window's File menu while this lives
    QActionGroup *m_choices = nullptr;
    QTimer *m_timer = nullptr;
    int m_repeatSeconds = 0;
    bool m_waiting = false;
    double m_lastSound = 0; // Clock seconds of the last sound while waiting
    QString m_nextName;
    QString m_nextRemaining;
};
