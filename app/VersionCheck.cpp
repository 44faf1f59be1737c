// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/VersionCheck.h"

#include "common/TextNumbers.h"

#include <QDesktopServices>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSettings>
#include <QStringDecoder>
#include <QTimer>
#include <cstdio>

namespace {

// The texts are meant to be UTF-8; anything else is read byte for byte rather than lost.
QString decodeText(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

} // namespace

QString VersionCheck::configuredHost()
{
    return configuredHost(QSettings());
}

QString VersionCheck::configuredHost(const QSettings &settings)
{
    if (!settings.value(enabledSettingsKey(), true).toBool())
        return QString();
    return storedHost(settings);
}

QString VersionCheck::storedHost(const QSettings &settings)
{
#ifdef CORVANTIMBLE_DEFAULT_UPDATE_HOST
    const QString fallback = QStringLiteral(CORVANTIMBLE_DEFAULT_UPDATE_HOST);
#else
    const QString fallback;
#endif
    return settings.value(hostSettingsKey(), fallback).toString().trimmed();
}

bool VersionCheck::isValidHost(const QString &host)
{
    // Letters, digits, dots and dashes, or a bracketed IPv6 address, then at most a port.
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(?:[A-Za-z0-9](?:[A-Za-z0-9.-]*[A-Za-z0-9])?|\[[0-9A-Fa-f:.]+\])(?::([0-9]{1,5}))?$)"));
    const QRegularExpressionMatch match = pattern.match(host);
    if (!match.hasMatch() || host.contains(QStringLiteral("..")))
        return false;
    if (match.hasCaptured(1) && match.captured(1).toInt() > 65535)
        return false;
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setAuthority(host, QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty();
}

VersionCheck::VersionCheck(const QString &host, QObject *parent)
    : QObject(parent), m_host(host.trimmed()),
      m_plainHttp(QSettings().value(plainHttpSettingsKey(), false).toBool())
{
    m_oneShot = [this](int delayMs, std::function<void()> call) {
        QTimer::singleShot(delayMs, this, std::move(call));
    };
}

VersionCheck::~VersionCheck()
{
    // A fetch still under way must not call back into a half-destroyed check.
    if (m_reply)
        disconnect(m_reply, nullptr, this, nullptr);
    delete m_network;
}

QUrl VersionCheck::url(const QString &path) const
{
    if (!isValidHost(m_host))
        return QUrl();
    QUrl result;
    result.setScheme(m_plainHttp ? QStringLiteral("http") : QStringLiteral("https"));
    result.setAuthority(m_host);
    result.setPath(path);
    if (!result.isValid() || result.host().isEmpty())
        return QUrl();
    return result;
}

void VersionCheck::openUrl(const QUrl &url)
{
    if (url.isValid())
        QDesktopServices::openUrl(url);
}

bool VersionCheck::checkForUpdatesAtStartup()
{
    if (m_started || !versionTextUrl().isValid())
        return false;
    m_started = true;
    m_network = new QNetworkAccessManager(this);
    fetch(versionTextUrl(), [this](std::optional<QString> text) { versionFetched(text); });
    return true;
}

void VersionCheck::fetch(const QUrl &url, std::function<void(std::optional<QString>)> done)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(m_fetchTimeoutMs);
    QNetworkReply *reply = m_network->get(request);
    m_reply = reply;

    // The transfer time-out only counts silence; this one also ends a server that trickles.
    auto *deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, reply, &QNetworkReply::abort);
    deadline->start(m_fetchTimeoutMs);

    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > maximumTextBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, done = std::move(done)] {
        reply->deleteLater();
        m_reply = nullptr;
        std::optional<QString> text;
        if (reply->error() == QNetworkReply::NoError)
            text = decodeText(reply->readAll());
        done(std::move(text));
    });
}

void VersionCheck::versionFetched(std::optional<QString> text)
{
    m_testVersionString = std::move(text);
    // The what's-new text is fetched whether or not the version text came.
    fetch(whatsNewTextUrl(), [this](std::optional<QString> text) { whatsNewFetched(text); });
}

void VersionCheck::whatsNewFetched(std::optional<QString> text)
{
    m_whatsnewString = std::move(text);
    m_network->deleteLater();
    m_network = nullptr;

    const bool newer = m_testVersionString && isNewer(*m_testVersionString);
    if (newer)
        m_oneShot(reportDelayMs, [this] { reportNewVersion(); });
    emit checkFinished(newer);
}

void VersionCheck::reportNewVersion()
{
    if (!m_testVersionString)
        return;
    const QString title = reportTitle(*m_testVersionString);
    const QString message = reportMessage(m_whatsnewString);
    m_testVersionString.reset();
    m_whatsnewString.reset();
    emit reportReady(title, message);
}

float VersionCheck::fetchedVersion(const QString &versionText)
{
    return leadingFloat(versionText);
}

bool VersionCheck::isNewer(const QString &versionText)
{
    // Widened from the float: 1.11f lies just above the double 1.11, so "1.11" counts as newer.
    return double(fetchedVersion(versionText)) > ownVersion;
}

QString VersionCheck::reportTitle(const QString &versionText)
{
    // printf rounding of the widened float, so "1.11" and "1.12" both read 1.1.
    char number[64];
    std::snprintf(number, sizeof number, "%.1f", double(fetchedVersion(versionText)));
    return tr("New Version: Corvantimble %1").arg(QString::fromLatin1(number));
}

QString VersionCheck::reportMessage(const std::optional<QString> &whatsNew)
{
    // The what's-new text goes in as it came: appended, never read as a pattern.
    QString message =
        tr("A new version of Corvantimble is available! Would you like to visit our web site?") +
        QLatin1Char('\r');
    if (whatsNew)
        message += tr("New in this version: ") + *whatsNew + QStringLiteral(" \r");
    return message;
}
