// SPDX-License-Identifier: GPL-3.0-or-later
#include "calendar/LabLibrary.h"

#include "calendar/CalDavClient.h"
#include "common/SettingsWrite.h"
#include "protocols/ProtocolText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <algorithm>

// Keeps a local copy of the protocol files in a WebDAV folder and publishes new versions to it.
// setAccount() comes first: it drops work for the earlier folder and fills m_protocols from the
// disk cache. refresh() then lists the folder and gathers unchanged and fetched files in
// m_incoming, which finishRefresh() swaps in as a whole. publish() writes one file and leaves
// m_protocols alone until a later refresh has read that file back. Network callbacks carry the
// m_generation they were started under and do nothing if it has moved on.
const QString LabLibrary::kCacheFileName = QStringLiteral("Protocol Library.json");

namespace {

const QLatin1String kRevision("revision");
const QLatin1String kPublishedBy("publishedBy");
const QLatin1String kPublishedAt("publishedAt");

// The folder as the cache names it: without a user or password.
QString folderText(const QUrl &folder)
{
    // The settings, the written cache and the cache check in loadCache() share this form, so the
    // same folder compares equal in each of them.
    return folder.adjusted(QUrl::RemoveUserInfo).toString();
}

// The result ends in a slash, so hrefFor() can append a file name directly: "/dav/lab" and
// "/dav/lab/" both give "/dav/lab/". It stays percent-encoded to match the encoded name added
// there.
QString folderPath(const QUrl &folder)
{
    QString path = folder.path(QUrl::FullyEncoded);
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

// The href breaks ties between equal names. finishRefresh() compares the old and new lists
// position by position, so the order must not depend on which answer came in first.
bool sortByName(const LabProtocol &a, const LabProtocol &b)
{
    const int byName = a.protocol.compareByName(b.protocol);
    return byName != 0 ? byName < 0 : a.href < b.href;
}

} // namespace

// The key is built from user and host only, so another folder on the same host with the same user
// finds the same stored password.
QString LabLibrarySettings::secretKey() const
{
    return QStringLiteral("webdav:%1@%2").arg(user, folder.host());
}

// Missing entries give an empty folder and user, for which isComplete() is false.
LabLibrarySettings LabLibrarySettings::load()
{
    QSettings s;
    LabLibrarySettings settings;
    settings.folder = QUrl(s.value(QStringLiteral("library/folder")).toString());
    settings.user = s.value(QStringLiteral("library/user")).toString();
    return settings;
}

void LabLibrarySettings::save() const
{
    QSettings s;
    s.setValue(QStringLiteral("library/folder"), folderText(folder));
    s.setValue(QStringLiteral("library/user"), user);
    SettingsWrite::sync(s); // a failure is reported as any failed save
}

// The library's keys are added to the object that ProtocolText writes, by parsing its text again.
// The same bytes serve for upload and for the cache, so fromJson() reads both.
QByteArray LabProtocol::toJson(const Protocol &protocol, int revision, const QString &publishedBy,
                               const QString &publishedAt)
{
    QJsonObject object = QJsonDocument::fromJson(ProtocolText::toJson(protocol)).object();
    object.insert(kRevision, revision);
    object.insert(kPublishedBy, publishedBy);
    object.insert(kPublishedAt, publishedAt);
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

// On failure `into` is left untouched. On success href and etag are still the caller's to set, as
// the file does not contain them.
bool LabProtocol::fromJson(const QByteArray &bytes, LabProtocol *into, QString *error)
{
    const ProtocolText::ProtocolResult read = ProtocolText::fromJson(bytes);
    if (!read.ok()) {
        if (error)
            *error = read.error.english();
        return false;
    }
    const QJsonObject object = QJsonDocument::fromJson(bytes).object();
    into->protocol = read.protocol;
    // A missing or non-numeric revision counts as 1, and 0 or -2 is raised to 1, so the next
    // published version is at least 2.
    into->revision = std::max(1, object.value(kRevision).toInt(1));
    into->publishedBy = object.value(kPublishedBy).toString();
    into->publishedAt = object.value(kPublishedAt).toString();
    return true;
}

LabLibrary::LabLibrary(QObject *parent)
    : QObject(parent), m_client(new CalDavClient(this)), m_cache(kCacheFileName)
{
}

LabLibrary::~LabLibrary() = default;

void LabLibrary::setTimeout(int milliseconds)
{
    m_client->setTimeout(milliseconds);
}

void LabLibrary::setAccount(const QUrl &folder, const QString &user, const QString &password)
{
    // The number goes up before the abort, so callbacks that the abort itself may trigger already
    // count as outdated.
    ++m_generation; // answers for an earlier folder are dropped
    m_client->abortAll();
    // Outdated callbacks return before they touch these two, so they are reset here; otherwise
    // refresh() would go on believing that a refresh is running.
    m_listing = false;
    m_pendingGets = 0;
    m_folder = folder.adjusted(QUrl::RemoveUserInfo);
    CalDavClient::Account account;
    account.server = m_folder;
    account.user = user;
    account.password = password;
    m_client->setAccount(account);
    loadCache();
    emit protocolsChanged();
}

// The pointer leads into m_protocols and holds only until that list is next replaced or cleared.
// Callers here copy what they need before waiting for an answer.
const LabProtocol *LabLibrary::find(const QString &href) const
{
    for (const LabProtocol &p : m_protocols)
        if (p.href == href)
            return &p;
    return nullptr;
}

void LabLibrary::loadCache()
{
    // The list is emptied first, so each early return below leaves an empty library and not the
    // previous folder's protocols.
    m_protocols.clear();
    m_offline = false;
    if (m_folder.isEmpty())
        return;
    const StoreFile::ReadResult read = m_cache.read();
    if (read.status != StoreFile::ReadStatus::Read)
        return;
    const QJsonObject root = QJsonDocument::fromJson(read.data).object();
    // The cache of another folder is not this library's.
    if (root.value(QLatin1String("folder")).toString() != folderText(m_folder))
        return;
    for (const QJsonValue &value : root.value(QLatin1String("protocols")).toArray()) {
        const QJsonObject o = value.toObject();
        LabProtocol p;
        p.href = o.value(QLatin1String("href")).toString();
        p.etag = o.value(QLatin1String("etag")).toString();
        // An entry without an href or with an unreadable file is skipped. The next refresh then
        // finds no known copy and fetches it again.
        if (!p.href.isEmpty() &&
            LabProtocol::fromJson(o.value(QLatin1String("file")).toString().toUtf8(), &p))
            m_protocols.append(p);
    }
}

void LabLibrary::saveCache()
{
    QJsonArray list;
    for (const LabProtocol &p : m_protocols) {
        QJsonObject o;
        o.insert(QLatin1String("href"), p.href);
        o.insert(QLatin1String("etag"), p.etag);
        // The file is stored as text inside the JSON, so loadCache() can hand it to
        // LabProtocol::fromJson() just like a downloaded file.
        o.insert(QLatin1String("file"), QString::fromUtf8(LabProtocol::toJson(
                                            p.protocol, p.revision, p.publishedBy, p.publishedAt)));
        list.append(o);
    }
    QJsonObject root;
    root.insert(QLatin1String("folder"), folderText(m_folder));
    root.insert(QLatin1String("protocols"), list);
    m_cache.write(QJsonDocument(root).toJson(QJsonDocument::Indented));
}

void LabLibrary::refresh()
{
    // One refresh at a time: m_incoming and m_pendingGets are shared, and a second run would mix
    // its results into the first. A call made meanwhile is dropped, not queued.
    if (m_folder.isEmpty() || m_listing || m_pendingGets > 0)
        return;
    const quint64 generation = m_generation;
    m_listing = true;
    m_refreshError.clear();
    ++m_requests;
    m_client->listFolder(folderPath(m_folder), [this, generation](
                                                   const QList<CalDavClient::FolderEntry> &entries,
                                                   const QString &error) {
        if (generation != m_generation)
            return;
        m_listing = false;
        if (!error.isEmpty())
            return finishRefresh(false, error);
        m_incoming.clear();
        QList<CalDavClient::FolderEntry> toFetch;
        for (const CalDavClient::FolderEntry &entry : entries) {
            if (entry.isFolder || !entry.href.endsWith(QLatin1String(".json"), Qt::CaseInsensitive))
                continue;
            const LabProtocol *known = find(entry.href);
            // An empty ETag proves nothing about the content, so such a file is fetched on each
            // refresh. With 10 files listed and 9 matching ETags, one is fetched.
            if (known && !entry.etag.isEmpty() && known->etag == entry.etag)
                m_incoming.append(*known);
            else
                toFetch.append(entry);
        }
        if (toFetch.isEmpty())
            return finishRefresh(true, {});
        // The full count is set before the first request goes out, so an early answer cannot bring
        // it to zero while others are still to be sent.
        m_pendingGets = toFetch.size();
        for (const CalDavClient::FolderEntry &entry : toFetch) {
            ++m_requests;
            const QString href = entry.href;
            const QString listedEtag = entry.etag;
            m_client->getFile(href, [this, generation, href,
                                     listedEtag](const QByteArray &data, const QString &etag,
                                                 const QString &fetchError) {
                if (generation != m_generation)
                    return;
                --m_pendingGets;
                LabProtocol p;
                QString why;
                if (!fetchError.isEmpty()) {
                    // Keep what we had of it rather than lose it to a passing failure.
                    if (const LabProtocol *known = find(href))
                        m_incoming.append(*known);
                    m_refreshError = fetchError;
                } else if (LabProtocol::fromJson(data, &p, &why)) {
                    p.href = href;
                    // The listed ETag is preferred because the next refresh compares against the
                    // listing; the one from the download is used only if the listing gave none.
                    p.etag = listedEtag.isEmpty() ? etag : listedEtag;
                    m_incoming.append(p);
                } else {
                    const QString name =
                        QUrl::fromPercentEncoding(href.section(QLatin1Char('/'), -1).toUtf8());
                    m_refreshError = LabLibrary::tr("%1 is no protocol file: %2").arg(name, why);
                }
                // Answers may come in any order; the one that brings the count to zero ends the
                // refresh. If several files failed, the last error is the one passed on.
                if (m_pendingGets == 0)
                    finishRefresh(true, m_refreshError);
            });
        }
    });
}

void LabLibrary::finishRefresh(bool reached, const QString &error)
{
    if (reached) {
        // The folder answered: what it lists now is the library (a file that could not be
        // fetched keeps what we had of it; one that is no protocol is reported).
        std::sort(m_incoming.begin(), m_incoming.end(), sortByName);
        // Coming back from offline counts as a change even with identical files, so that listeners
        // of protocolsChanged() can update the offline state.
        const bool changed = m_offline || m_incoming.size() != m_protocols.size() ||
                             !std::equal(m_incoming.begin(), m_incoming.end(), m_protocols.begin(),
                                         [](const LabProtocol &a, const LabProtocol &b) {
                                             return a.href == b.href && a.etag == b.etag;
                                         });
        m_protocols = m_incoming;
        m_offline = false;
        if (changed) {
            saveCache();
            emit protocolsChanged();
        }
    } else if (!m_offline) {
        // m_protocols is kept when the folder is out of reach, and the signal is sent only on the
        // step from online to offline, not at each failed try.
        m_offline = true;
        emit protocolsChanged();
    }
    m_incoming.clear();
    emit refreshed(error);
}

// Slashes, backslashes and control characters become "-", so the name cannot add a path level:
// "A/B 1" gives "A-B%201.json" in the folder. An empty name gives "protocol.json", and ".x" gives
// "protocol.x.json".
QString LabLibrary::hrefFor(const QString &name) const
{
    QString file;
    for (const QChar c : name)
        file += (c == QLatin1Char('/') || c == QLatin1Char('\\') ||
                 c.category() == QChar::Other_Control)
                    ? QLatin1Char('-')
                    : c;
    file = file.trimmed();
    if (file.isEmpty() || file.startsWith(QLatin1Char('.')))
        file.prepend(QLatin1String("protocol"));
    return folderPath(m_folder) + QString::fromLatin1(QUrl::toPercentEncoding(file)) +
           QLatin1String(".json");
}

void LabLibrary::publish(const Protocol &protocol, const QString &basedOn, const QString &publisher)
{
    // A `basedOn` that is no longer in the list is treated like an empty one: the protocol goes
    // out as new, with revision 1, under a file name made from its name. With a base at revision
    // 3, the same file is written as revision 4.
    const LabProtocol *base = basedOn.isEmpty() ? nullptr : find(basedOn);
    const QString href = base ? base->href : hrefFor(protocol.name);
    const QString etag = base ? base->etag : QString();
    const int revision = base ? base->revision + 1 : 1;
    const QByteArray bytes = LabProtocol::toJson(
        protocol, revision, publisher, QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
    const quint64 generation = m_generation;
    const QString name = protocol.name;
    ++m_requests;
    m_client->putFile(
        href, bytes, QByteArrayLiteral("application/json"), etag,
        [this, generation, href, name, revision](int status, const QString &,
                                                 const QString &error) {
            if (generation != m_generation)
                return;
            // 412 is HTTP's "Precondition Failed": the file no longer matches the ETag sent, or a
            // new name is already taken. It is tested before `error`, so that it leads to the
            // conflict and not to a plain failure.
            if (status == 412) {
                // Someone was first: show the user their version, write nothing.
                ++m_requests;
                m_client->getFile(href, [this, generation, href, name](const QByteArray &data,
                                                                       const QString &etag,
                                                                       const QString &getError) {
                    if (generation != m_generation)
                        return;
                    LabProtocol theirs;
                    if (!getError.isEmpty() || !LabProtocol::fromJson(data, &theirs)) {
                        emit publishFailed(name,
                                           getError.isEmpty()
                                               ? LabLibrary::tr("changed on the server meanwhile")
                                               : getError);
                        return;
                    }
                    // The ETag comes with the bytes just fetched, so it belongs to the version
                    // shown to the user.
                    theirs.href = href;
                    theirs.etag = etag;
                    emit publishConflict(name, theirs);
                    refresh();
                });
                return;
            }
            if (!error.isEmpty())
                return emit publishFailed(name, error);
            emit published(name, revision);
            refresh();
        });
}
