// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TestSupport.h"

#include <QCoreApplication>
#include <QSettings>

// A temporary HOME whose ~/.config also holds the application's settings: QSettings keeps the
// folder it found first, so it is pointed at this test's HOME explicitly.
class DesktopTest : public testsupport::AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // As the program names itself (with no organisation, QSettings reports a good write
        // as failed).
        QCoreApplication::setOrganizationName(QStringLiteral("Corvantimble"));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           home() + QStringLiteral("/.config"));
    }

    static void setHost(const QString &host, bool enabled = true)
    {
        QSettings settings;
        settings.setValue(QStringLiteral("updates/host"), host);
        settings.setValue(QStringLiteral("updates/enabled"), enabled);
    }
};
