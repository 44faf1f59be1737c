// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QSettings;
class QString;

// QSettings writes its file through QSaveFile, whose commit answers true when the flush of its
// last bytes fails (a full disk): the settings file is then replaced by a short one and its
// status still says NoError. This writes the settings now and reads the file back under a
// name of its own; when it does not hold every value, the file as it was before is put back
// and the failure is reported as any failed save is.
namespace SettingsWrite {
bool sync(QSettings &settings, QString *error = nullptr);
}
