// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

class MainWindow;
class QAction;
class QMenu;
class QSettings;

// View > Show Seconds: the experiments' times (the Time column, the "Next to finish" panel and
// the summary) with seconds, for short timers. Off by default; kept in the settings.
class ShowSeconds : public QObject
{
    Q_OBJECT

public:
    static const QString kSettingsKey; // "showSeconds"

    // settingsFile: an INI file for the setting instead of the program's settings (tests).
    explicit ShowSeconds(MainWindow *window, const QString &settingsFile = {},
                         QObject *parent = nullptr);
    ~ShowSeconds() override;

    QAction *action() const { return m_action; }
    void setOn(bool on);

private:
    std::unique_ptr<QSettings> settings() const;

    MainWindow *m_window;
    QString m_settingsFile;
    QAction *m_action = nullptr;
    QPointer<QMenu> m_ownMenu; // the View menu, when this made it
};
