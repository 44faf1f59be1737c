// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QSettings;

// The start-up version check and the addresses of the maker's web site.
//
// checkForUpdatesAtStartup() fetches "/versionCorvantimble.txt", then
// "/whatsnewCorvantimble.txt", from the configured host over HTTPS (plain HTTP when set). Both
// fetches run in the background with a time-out, so the window never waits for the network. When
// both have ended and the fetched version is newer than this one, reportNewVersion() is
// scheduled 3.0 s later and emits reportReady(title, message) for the shell to show in its sheet.
//
// With no host set, nothing is fetched and nothing is ever reported.
class VersionCheck : public QObject
{
    Q_OBJECT

public:
    // This program's version, as the fetched one is compared with it.
    static constexpr double ownVersion = 1.11;
    static constexpr int defaultFetchTimeoutMs = 5000;
    static constexpr int reportDelayMs = 3000;
    // A fetch that brings more than this is not a version text: it counts as failed.
    static constexpr qint64 maximumTextBytes = 1024 * 1024;

    // The setting that names the maker's web site host ("example.org" or "example.org:8080").
    static QString hostSettingsKey() { return QStringLiteral("updates/host"); }
    // Whether the host is used at all: off keeps the host's name but checks and links nothing.
    static QString enabledSettingsKey() { return QStringLiteral("updates/enabled"); }
    // The addresses are https; this setting, off unless set, makes them plain http (a local
    // or institutional mirror without TLS).
    static QString plainHttpSettingsKey() { return QStringLiteral("updates/plainHttp"); }
    // The host from the application's settings, or the one the build was given
    // (CORVANTIMBLE_DEFAULT_UPDATE_HOST), or empty; empty as well while the use is off.
    static QString configuredHost();
    static QString configuredHost(const QSettings &settings);
    // The host as stored, whether or not its use is on (for the Preferences dialog).
    static QString storedHost(const QSettings &settings);
    // A host name or address with an optional port ("example.org", "example.org:8080",
    // "[::1]:8080"): nothing that could add a user, a path or a query to the addresses.
    static bool isValidHost(const QString &host);

    // Runs a call once after a delay. The default uses a QTimer; the shell may put a timer in
    // that waits for a modal sheet to end, and tests run the call directly.
    using OneShot = std::function<void(int delayMs, std::function<void()> call)>;

    explicit VersionCheck(const QString &host, QObject *parent = nullptr);
    ~VersionCheck() override;

    QString host() const { return m_host; }
    // A host set in Preferences while running: the web links use it from now on. The check at
    // start is not run again.
    void setHost(const QString &host) { m_host = host.trimmed(); }
    void setPlainHttp(bool plain) { m_plainHttp = plain; }
    void setFetchTimeout(int ms) { m_fetchTimeoutMs = ms; }
    void setOneShot(OneShot oneShot) { m_oneShot = std::move(oneShot); }

    // Addresses on the maker's web site; empty (invalid) when no host is set.
    QUrl productPageUrl() const { return url(QStringLiteral("/corvantimble")); }
    QUrl feedbackPageUrl() const { return url(QStringLiteral("/corvantimble/feedback")); }
    QUrl homePageUrl() const { return url(QString()); }
    QUrl versionTextUrl() const { return url(QStringLiteral("/versionCorvantimble.txt")); }
    QUrl whatsNewTextUrl() const { return url(QStringLiteral("/whatsnewCorvantimble.txt")); }
    // Opens an address in the user's web browser; an empty address or a failure does nothing.
    static void openUrl(const QUrl &url);

    // Starts the check and returns at once; false when no host is set or a check already ran.
    bool checkForUpdatesAtStartup();
    bool isFetching() const { return m_reply != nullptr; }
    // The fetched texts; none when a fetch failed, and none again after the report.
    const std::optional<QString> &testVersionString() const { return m_testVersionString; }
    const std::optional<QString> &whatsnewString() const { return m_whatsnewString; }

    // Emits reportReady with the fetched texts and lets go of them. Normally called by the
    // one-shot that the check scheduled; does nothing without a version text.
    void reportNewVersion();

    // The rules, apart from the network.
    // The version text's leading number, read as a float the way the platform reads it.
    static float fetchedVersion(const QString &versionText);
    // Whether that number, widened to 64 bits, lies strictly above ownVersion.
    static bool isNewer(const QString &versionText);
    // "New Version: Corvantimble %.1f".
    static QString reportTitle(const QString &versionText);
    // The sheet's message, with or without the what's-new text (kept literally).
    static QString reportMessage(const std::optional<QString> &whatsNew);

signals:
    // Both fetches have ended and the comparison is made; newer says whether a report is due.
    void checkFinished(bool newer);
    // The report, 3.0 s after the check: the sheet's title and message, both plain text.
    void reportReady(const QString &title, const QString &message);

private:
    QUrl url(const QString &path) const;
    void fetch(const QUrl &url, std::function<void(std::optional<QString>)> done);
    void versionFetched(std::optional<QString> text);
    void whatsNewFetched(std::optional<QString> text);

    QString m_host;
    bool m_plainHttp = false;
    int m_fetchTimeoutMs = defaultFetchTimeoutMs;
    OneShot m_oneShot;
    bool m_started = false;
    QNetworkAccessManager *m_network = nullptr; // created for the check, a child of this
    QNetworkReply *m_reply = nullptr;
    std::optional<QString> m_testVersionString;
    std::optional<QString> m_whatsnewString;
};
