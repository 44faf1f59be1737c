// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SheetsTestDouble.h"
#include "TestSupport.h"
#include "app/CorvantimbleController.h"
#include "app/MainWindow.h"
#include "app/VersionCheck.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QTcpServer>
#include <QUrl>
#include <memory>

// A tiny web server on 127.0.0.1: answers each path from a table (404 otherwise), or, when
// silent, accepts and never answers.
class FakeSite : public QObject
{
public:
    FakeSite();

    QHash<QString, QByteArray> files;
    bool silent = false;
    QStringList requested;

    bool listening() const { return m_server.isListening(); }
    QString host() const;

private:
    void serve(class QTcpSocket *socket);

    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_pending;
};

// The real main window with the settings in the test's HOME, the sheets answered by the test
// and the browser replaced by a list of the addresses it was asked to open.
class TrayTest : public testsupport::AppTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Sets the web site host (none when null) and opens the window.
    void openWindow(const QString &host = QString());
    CorvantimbleController &shell() { return *window->corvantimbleController(); }
    // Waits for the start-up check to end; false on a time-out.
    bool waitForCheck();

    SheetsTestDouble sheets;
    FakeSite site;
    std::unique_ptr<MainWindow> window;
    QList<QUrl> opened;
};
