// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "calendar/LabLibrary.h"

#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QTableWidget;

// The lab library's protocols on the Protocols page, beside the user's own: name, version
// and who published it, with Run, Copy to My Protocols and Publish. What these do to the
// user's own protocols and runs is the Protocols page's; the panel reaches it through hooks.
class LabLibraryPanel : public QWidget
{
    Q_OBJECT

public:
    struct Hooks
    {
        // Starts a run of a library protocol (its version goes into the run's record).
        std::function<void(const LabProtocol &)> run;
        // Adds a copy to the user's own protocols; false with the reason when it could not.
        std::function<bool(const Protocol &, QString *error)> copy;
        // The user's own protocol selected on the page, if any.
        std::function<std::optional<Protocol>()> ownSelected;
    };

    LabLibraryPanel(LabLibrary &library, QWidget *parent = nullptr);
    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }
    // Who publishes: the library's user name.
    void setPublisher(const QString &name) { m_publisher = name; }

    const LabProtocol *selected() const;
    // Publishes the user's selected protocol: as the next version of the library protocol of
    // the same name, else as a new one.
    void publishSelected();

private:
    void fill();
    void updateButtons();
    void showConflict(const QString &name, const LabProtocol &theirs);

    LabLibrary &m_library;
    Hooks m_hooks;
    QString m_publisher;
    QLabel *m_status;
    QTableWidget *m_table;
    QPushButton *m_run;
    QPushButton *m_copy;
    QPushButton *m_publish;
    QPushButton *m_refresh;
    std::optional<Protocol> m_pending; // what waits for the user's answer to a conflict
};
