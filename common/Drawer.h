// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDockWidget>

class QStackedWidget;

// The side drawer of the main window: a dock that shows one view at a time, its content
// view. The shell chooses the content view; the page controllers open and close it.
//
// The drawer counts as open only after open() and until close(); it does not follow the
// window's own visibility, so it answers the same before the window is first shown.
class Drawer : public QDockWidget
{
    Q_OBJECT

public:
    explicit Drawer(QWidget *parent = nullptr);

    bool isOpen() const { return m_open; }
    void open();
    // Hides the drawer (this shadows QWidget::close on purpose: closing a drawer never
    // destroys it).
    void close();

    // Shows view in the drawer, adding it to the drawer's views the first time.
    void setContentView(QWidget *view);
    QWidget *contentView() const;

    // The stack that holds the drawer's views.
    QStackedWidget *stack() const;

signals:
    // After open(), once the drawer shows.
    void opened();
    // After close() hid the drawer while the keyboard focus was inside it: the window gives
    // the focus a visible place.
    void closedWithFocus();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    bool m_open = false;
};
