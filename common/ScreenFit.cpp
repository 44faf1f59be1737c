// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ScreenFit.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <functional>

namespace ScreenFit {

namespace {

// Calls `again` once the widget has been shown: only then does it know the frame the window
// system puts around it.
class AfterShow : public QObject
{
public:
    // The filter is a child of the widget, so it goes with the widget if that is destroyed before
    // it is ever shown.
    AfterShow(QWidget *widget, std::function<void()> again)
        : QObject(widget), m_again(std::move(again))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            watched->removeEventFilter(this);
            // Show arrives while the widget is still being shown, so the call waits for the next
            // pass of the event loop. The widget is the timer's context, so nothing is called if
            // it dies first; the callback is moved out because this filter deletes itself.
            QTimer::singleShot(0, parent(), std::move(m_again));
            deleteLater();
        }
        return false;
    }

private:
    std::function<void()> m_again;
};

// The width of the frame on each side, as the gap between the outer and inner rectangles: inner
// left 104 and frame left 100 give 4. All four are 0 while there is no frame.
QMargins frameMargins(const QWidget *window)
{
    const QRect inner = window->geometry();
    const QRect frame = window->frameGeometry();
    return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
            frame.bottom() - inner.bottom()};
}

} // namespace

QRect availableArea(const QWidget *widget, const QPoint &globalPoint)
{
    if (QScreen *screen = QGuiApplication::screenAt(globalPoint))
        return screen->availableGeometry();
    return availableArea(widget);
}

QRect availableArea(const QWidget *widget)
{
    QScreen *screen = widget ? widget->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

QRect fitRect(const QRect &wanted, const QRect &area)
{
    // An empty area would give std::clamp an upper limit below its lower one, which is undefined.
    if (area.isEmpty())
        return wanted;
    // Size comes before place: once no larger than the area, the rectangle has a valid range to
    // move in. With an area from 0 to 1919, a width of 800 at left 1500 moves to 1919 - 800 + 1 =
    // 1120.
    QRect fitted(wanted.topLeft(), wanted.size().boundedTo(area.size()).expandedTo(QSize(1, 1)));
    fitted.moveLeft(std::clamp(fitted.left(), area.left(), area.right() - fitted.width() + 1));
    fitted.moveTop(std::clamp(fitted.top(), area.top(), area.bottom() - fitted.height() + 1));
    return fitted;
}

void fitWindow(QWidget *window)
{
    if (!window)
        return;
    // A hidden window is fitted now without its frame and again after it is shown.
    if (!window->isVisible()) {
        QPointer<QWidget> guard(window);
        new AfterShow(window, [guard] {
            if (guard)
                fitWindow(guard);
        });
    }
    const QRect area = availableArea(window, window->geometry().center());
    // The frame the window manager adds is counted once it is known.
    const QMargins margins = frameMargins(window);
    const QRect fitted = fitRect(window->geometry(), area.marginsRemoved(margins));
    const QSize size = fitted.size().expandedTo(window->minimumSize());
    if (size != window->size())
        window->resize(size);
    // move() places the frame's corner while geometry() excludes the frame, hence the subtraction:
    // an inner corner at (10, 40) with margins 2 and 30 needs move(8, 10).
    if (fitted.topLeft() != window->geometry().topLeft())
        window->move(fitted.topLeft() - QPoint(margins.left(), margins.top()));
}

void placePopUp(QWidget *popUp, const QWidget *anchor)
{
    if (!popUp || !anchor)
        return;
    if (!popUp->isVisible()) {
        QPointer<QWidget> guard(popUp);
        QPointer<const QWidget> at(anchor);
        new AfterShow(popUp, [guard, at] {
            if (guard && at)
                placePopUp(guard, at);
        });
    }
    popUp->adjustSize();
    const QPoint below = anchor->mapToGlobal(QPoint(0, anchor->height()));
    const QRect area = availableArea(anchor, below).marginsRemoved(frameMargins(popUp));
    QRect wanted(below, popUp->size());
    if (wanted.bottom() > area.bottom()) {
        // Above the anchor when that has more room.
        const QPoint above = anchor->mapToGlobal(QPoint(0, 0)) - QPoint(0, popUp->height());
        if (above.y() >= area.top() ||
            area.bottom() - below.y() < anchor->mapToGlobal(QPoint()).y() - area.top())
            wanted.moveTopLeft(above);
    }
    // When neither side has room for the whole pop-up, this shifts or shrinks it into the area,
    // even over the anchor.
    const QRect fitted = fitRect(wanted, area);
    popUp->resize(fitted.size());
    popUp->move(fitted.topLeft());
}

} // namespace ScreenFit
