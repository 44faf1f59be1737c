// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/SettingsWrite.h"

#include "common/StoreFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSettings>
#include <unistd.h>

namespace {

QString besideName(const QString &file, const char *tag)
{
    return file +
           QStringLiteral(".%1-%2")
               .arg(QLatin1String(tag))
               .arg(QRandomGenerator::global()->generate() & 0xffffff, 6, 16, QLatin1Char('0'));
}

bool link(const QString &from, const QString &to)
{
    return ::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.typeId() == QMetaType::QByteArray || b.typeId() == QMetaType::QByteArray)
        return a.toByteArray() == b.toByteArray();
    return a.toString() == b.toString();
}

// Reads the file through a second name, so that QSettings does not answer from what it holds
// of the first. True when a second name cannot be made: nothing better can be checked then.
bool holdsEveryValue(QSettings &settings)
{
    const QString file = settings.fileName();
    if (!QFileInfo::exists(file))
        return settings.allKeys().isEmpty();
    const QString check = besideName(file, "check");
    if (!link(file, check))
        return true;
    bool whole = true;
    {
        QSettings written(check, QSettings::IniFormat);
        for (const QString &key : settings.allKeys()) {
            if (!written.contains(key) || !sameValue(settings.value(key), written.value(key))) {
                whole = false;
                break;
            }
        }
        whole = whole && written.status() == QSettings::NoError;
    }
    QFile::remove(check);
    return whole;
}

} // namespace

namespace SettingsWrite {

bool sync(QSettings &settings, QString *error)
{
    const QString file = settings.fileName();
    // The file as it was, under a second name that costs no space, until the new one is known
    // to be whole.
    QString previous;
    if (settings.format() == QSettings::IniFormat || settings.format() == QSettings::NativeFormat) {
        previous = besideName(file, "previous");
        if (!QFileInfo::exists(file) || !link(file, previous))
            previous.clear();
    }
    settings.sync();
    const bool ok = settings.status() == QSettings::NoError && holdsEveryValue(settings);
    if (!previous.isEmpty()) {
        if (ok)
            QFile::remove(previous);
        else
            ::rename(QFile::encodeName(previous).constData(), QFile::encodeName(file).constData());
    }
    if (ok)
        return true;
    const QString why = QCoreApplication::translate(
        "SettingsWrite", "the file written was incomplete (is the disk full?)");
    if (error)
        *error = why;
    StoreFile::reportFailure(
        QCoreApplication::translate("StoreFile", "Could not save \"%1\": %2").arg(file, why));
    return false;
}

} // namespace SettingsWrite
