// SPDX-License-Identifier: GPL-3.0-or-later
#include "SheetsTestDouble.h"

#include <QDialog>

// Takes the place of the current sheets while it lives, so alerts and modal panels raised through
// them end up in the test's hands. An alert is stored with its callback and waits until answer()
// runs it, while a panel is handed to onModal and finishes within the same call. Since the
// previous sheets are remembered by pointer, nested doubles must go in the reverse order of their
// creation.
SheetsTestDouble::SheetsTestDouble() : m_previous(&Sheets::instance())
{
    Sheets::setInstance(this);
}

SheetsTestDouble::~SheetsTestDouble()
{
    // The system's sheets are restored by passing nullptr instead of their address.
    Sheets::setInstance(m_previous == &Sheets::systemSheets() ? nullptr : m_previous);
}

void SheetsTestDouble::beginAlert(QWidget *parent, const QString &title,
                                  const QString &defaultButton, const QString &alternateButton,
                                  const QString &otherButton, const QString &message,
                                  AlertCallback didEnd)
{
    m_alerts.push_back(Alert{parent, title, defaultButton, alternateButton, otherButton, message,
                             std::move(didEnd), false});
}

const SheetsTestDouble::Alert *SheetsTestDouble::pendingAlert() const
{
    for (const Alert &a : m_alerts) {
        if (!a.answered)
            return &a;
    }
    return nullptr;
}

int SheetsTestDouble::pendingAlertCount() const
{
    int n = 0;
    for (const Alert &a : m_alerts)
        n += a.answered ? 0 : 1;
    return n;
}

bool SheetsTestDouble::answer(int returnCode)
{
    for (Alert &a : m_alerts) {
        if (a.answered)
            continue;
        // Marked before the callback runs, so that an answer() from inside it reaches the next
        // alert and not this one again.
        a.answered = true;
        // The callback may show the next alert, which can move the vector: keep a copy.
        AlertCallback didEnd = a.didEnd;
        if (didEnd)
            didEnd(returnCode);
        return true;
    }
    return false;
}

bool SheetsTestDouble::execModal(QWidget *panel)
{
    m_modalPanels.append(panel);
    bool rejected = false;
    QMetaObject::Connection watch;
    if (auto *dialog = qobject_cast<QDialog *>(panel))
        watch = QObject::connect(dialog, &QDialog::rejected, [&rejected] { rejected = true; });
    // The count runs on across panels, so a stop in this run shows as a difference: 2 before and 3
    // after means stopped, and a rejection then no longer counts.
    const int stopsBefore = m_stopCount;
    if (onModal)
        onModal(panel);
    // The handler writes to a local variable, and the panel may outlive this call.
    QObject::disconnect(watch);
    return rejected && m_stopCount == stopsBefore;
}

void SheetsTestDouble::stopModalSession()
{
    ++m_stopCount;
}
