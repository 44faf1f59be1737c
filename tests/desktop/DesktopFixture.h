// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TestSupport.h"

#include <QSettings>

// A temporary HOME whose ~/.config also holds the application's settings (AppTest points
// QSettings there).
class DesktopTest : public testsupport::AppTest
{
protected:
    static void setHost(const QString &host, bool enabled = true)
    {
        QSettings settings;
        settings.setValue(QStringLiteral("updates/host"), host);
        settings.setValue(QStringLiteral("updates/enabled"), enabled);
    }
};
