// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "GuiDriver.h"
#include "TestSupport.h"
#include "app/CorvantimbleController.h"
#include "app/MainWindow.h"
#include "common/Drawer.h"
#include "common/NotificationCenter.h"

#include <QStackedWidget>
#include <QStringList>
#include <QTabWidget>
#include <memory>

// The real main window with every notification name of the shell recorded, and the
// application's activation watched instead of done.
class ShellTest : public testsupport::AppTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    CorvantimbleController &shell() { return *window->corvantimbleController(); }
    QTabWidget *tabs() { return window->findChild<QTabWidget *>(QStringLiteral("tabView")); }
    Drawer *drawer() { return window->itemDrawer(); }
    testsupport::GuiDriver gui() const { return testsupport::GuiDriver(window.get()); }
    QWidget *view(const char *name) { return gui().find<QWidget>(name); }
    QString drawerContent() const;
    QString page() { return shell().selectedTabIdentifier(); }
    void showPage(int index) { tabs()->setCurrentIndex(index); }
    void trigger(const char *actionName);

    std::unique_ptr<MainWindow> window;
    QStringList posted;
    bool applicationActive = true;
    int activations = 0;
};

// Every name the shell may post.
QStringList shellNotificationNames();
