// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/Sheets.h"

#include "common/LoopTimer.h"

#include <QEvent>
#include <QEventLoop>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

namespace {

// A button title is shown as typed: '&' is not a mnemonic marker here.
QString buttonText(const QString &title)
{
    QString text = title;
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// Stops the modal loop when the panel is closed or hidden by other means than its button
// (window frame, Escape in a dialog), so the
// application is never left waiting on a panel nobody can see.
class CloseWatcher : public QObject
{
public:
    CloseWatcher(QEventLoop *loop, QObject *parent) : QObject(parent), m_loop(loop) {}
    bool closed = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Close || event->type() == QEvent::Hide) {
            closed = true;
            m_loop->exit(0);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QEventLoop *m_loop;
};

class WidgetSheets : public Sheets
{
public:
    void beginAlert(QWidget *parent, const QString &title, const QString &defaultButton,
                    const QString &alternateButton, const QString &otherButton,
                    const QString &message, AlertCallback didEnd) override
    {
        auto *box = new QMessageBox(parent);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
        box->setWindowTitle(title);
        // Everything goes into the main text, which honours the plain-text format; the
        // informative text would be read as rich text.
        box->setTextFormat(Qt::PlainText);
        // Messages may break their lines with carriage returns, which a label does not.
        QString shown = message;
        shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        box->setText(shown.isEmpty() ? title : title + QStringLiteral("\n\n") + shown);

        QPushButton *def = box->addButton(
            buttonText(defaultButton.isEmpty() ? QStringLiteral("OK") : defaultButton),
            QMessageBox::AcceptRole);
        QPushButton *alt = alternateButton.isEmpty() ? nullptr
                                                     : box->addButton(buttonText(alternateButton),
                                                                      QMessageBox::RejectRole);
        QPushButton *other = otherButton.isEmpty()
                                 ? nullptr
                                 : box->addButton(buttonText(otherButton), QMessageBox::ActionRole);
        box->setDefaultButton(def);
        box->setEscapeButton(alt ? alt : other ? other : def);

        QObject::connect(box, &QMessageBox::finished, box, [box, alt, other, didEnd](int) {
            // Closed without a button (window frame, reject()): as if Escape was pressed.
            QAbstractButton *clicked = box->clickedButton();
            if (!clicked)
                clicked = box->escapeButton();
            int code = DefaultReturn;
            if (alt && clicked == alt)
                code = AlternateReturn;
            else if (other && clicked == other)
                code = OtherReturn;
            if (didEnd)
                didEnd(code);
        });
        box->open();
    }

protected:
    bool execModal(QWidget *panel) override
    {
        QEventLoop loop;
        m_loop = &loop;
        QPointer<QWidget> guard(panel);
        auto *watcher = new CloseWatcher(&loop, panel);
        panel->installEventFilter(watcher);
        const Qt::WindowModality oldModality = panel->windowModality();
        if (!panel->isWindow())
            panel->setWindowFlags(panel->windowFlags() | Qt::Dialog);
        // Modal to its window only: the tray icon's tooltip and menu, and every other window,
        // stay usable while the panel waits (the alarm says so there). A panel of no window
        // blocks the whole application.
        panel->setWindowModality(panel->parentWidget() ? Qt::WindowModal : Qt::ApplicationModal);
        panel->show();
        panel->raise();
        panel->activateWindow();
        loop.exec();
        m_loop = nullptr;
        const bool closed = guard && watcher->closed && !m_stopped;
        m_stopped = false;
        if (guard) {
            guard->removeEventFilter(watcher);
            delete watcher;
            guard->hide();
            guard->setWindowModality(oldModality);
        }
        return closed || !guard;
    }

    void stopModalSession() override
    {
        m_stopped = true;
        if (m_loop)
            m_loop->exit(0);
    }

private:
    QEventLoop *m_loop = nullptr;
    bool m_stopped = false;
};

Sheets *g_installed = nullptr;
bool g_modalRunning = false;

} // namespace

Sheets::~Sheets() = default;

Sheets &Sheets::systemSheets()
{
    static WidgetSheets sheets;
    return sheets;
}

Sheets &Sheets::instance()
{
    return g_installed ? *g_installed : systemSheets();
}

void Sheets::setInstance(Sheets *sheets)
{
    g_installed = sheets;
}

bool Sheets::isModalRunning()
{
    return g_modalRunning;
}

int Sheets::runModal(QWidget *panel)
{
    if (!panel || g_modalRunning)
        return RefusedReturn;
    g_modalRunning = true;
    const bool closed = execModal(panel);
    g_modalRunning = false;
    // One-shot timers that came due during the session fire now, from the event loop.
    LoopTimer::modalSessionEnded();
    return closed ? ClosedReturn : StoppedReturn;
}

void Sheets::stopModal()
{
    if (g_modalRunning)
        stopModalSession();
}
