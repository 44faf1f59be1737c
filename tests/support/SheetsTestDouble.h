// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/Sheets.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <vector>

// Sheets for tests: records every alert and lets the test answer it; runs modal panels
// without a nested loop. Installs itself for its lifetime and puts the previous sheets back
// when it goes.
class SheetsTestDouble : public Sheets
{
public:
    struct Alert
    {
        QPointer<QWidget> parent;
        QString title;
        QString defaultButton;
        QString alternateButton;
        QString otherButton;
        QString message;
        AlertCallback didEnd;
        bool answered = false;
    };

    SheetsTestDouble();
    ~SheetsTestDouble() override;

    void beginAlert(QWidget *parent, const QString &title, const QString &defaultButton,
                    const QString &alternateButton, const QString &otherButton,
                    const QString &message, AlertCallback didEnd) override;

    // Every alert shown so far, oldest first, answered or not.
    const std::vector<Alert> &alerts() const { return m_alerts; }
    // The oldest alert not yet answered, or nullptr.
    const Alert *pendingAlert() const;
    int pendingAlertCount() const;
    // Answers the oldest pending alert with a return code (1, 0 or -1); false when none.
    bool answer(int returnCode);

    // Called inside runModal() with the panel, while the modal session is on: a test clicks
    // the panel's button here. runModal() returns afterwards whether or not it stopped; it
    // returns ClosedReturn when the panel (a dialog) was rejected (Escape, the close box)
    // without a stopModal().
    std::function<void(QWidget *panel)> onModal;
    // Every panel run so far, and how often stopModal() ended one.
    const QList<QPointer<QWidget>> &modalPanels() const { return m_modalPanels; }
    int stopCount() const { return m_stopCount; }

protected:
    bool execModal(QWidget *panel) override;
    void stopModalSession() override;

private:
    Sheets *m_previous;
    std::vector<Alert> m_alerts;
    QList<QPointer<QWidget>> m_modalPanels;
    int m_stopCount = 0;
};
