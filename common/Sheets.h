// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <functional>

class QWidget;

// Sheets: the questions a controller asks over the main window, and the custom panels it
// runs modally.
//
// Alerts (beginAlert) are window-modal message boxes that return at once; the answer comes
// later through the callback, and timers go on meanwhile. A modal panel (runModal) blocks in
// a nested event loop until the panel's button calls stopModal(); while it runs the repeating
// LoopTimers go on, the one-shots wait for its end, and no second modal panel can start.
//
// Controllers reach the sheets through Sheets::instance(); tests install a SheetsTestDouble,
// which records the alerts and answers them without real dialogs.
class Sheets
{
public:
    // Return codes of an alert, and the results of runModal().
    static constexpr int DefaultReturn = 1;
    static constexpr int AlternateReturn = 0;
    static constexpr int OtherReturn = -1;
    static constexpr int StoppedReturn = -1000; // the panel was stopped by stopModal()
    static constexpr int RefusedReturn = -1001; // another modal panel is running, or no panel
    static constexpr int ClosedReturn = -1002;  // closed otherwise: Escape, the close box

    using AlertCallback = std::function<void(int returnCode)>;

    virtual ~Sheets();

    // The sheets in force: the real ones unless a test installed others.
    static Sheets &instance();
    // Installs sheets (not owned); nullptr goes back to the real ones.
    static void setInstance(Sheets *sheets);
    // The real, widget-based sheets, whatever is installed.
    static Sheets &systemSheets();

    // Shows an alert with up to three buttons; an empty button title means no such button
    // (an empty default button shows as "OK"). Title and message are plain text. The
    // callback gets DefaultReturn, AlternateReturn or OtherReturn.
    virtual void beginAlert(QWidget *parent, const QString &title, const QString &defaultButton,
                            const QString &alternateButton, const QString &otherButton,
                            const QString &message, AlertCallback didEnd) = 0;

    // Shows the panel modal to its window (application-modal when it has none) and returns when
    // stopModal() is called (or the panel is closed), hiding the panel again. Returns
    // StoppedReturn, ClosedReturn when the panel was closed without stopModal() (Escape, the close
    // box, reject()), or RefusedReturn without showing anything while another panel runs.
    int runModal(QWidget *panel);
    // Ends the running modal panel; nothing when none runs.
    void stopModal();

    // True while a modal panel runs (LoopTimer holds its one-shots then).
    static bool isModalRunning();

protected:
    // Runs the panel until stopModalSession(); the bookkeeping is done by runModal(). True
    // when the panel was closed by other means than stopModal().
    virtual bool execModal(QWidget *panel) = 0;
    virtual void stopModalSession() = 0;
};
