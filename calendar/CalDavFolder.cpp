// SPDX-License-Identifier: GPL-3.0-or-later
// The plain WebDAV part of the client: a folder's listing, reading and writing single files.
#include "calendar/CalDavClient.h"
#include "calendar/DavXml.h"

#include <QUrl>

namespace {

// The same resource may be named with or without its percent-encoding and trailing slash.
QString normalPath(const QString &href)
{
    // Only the path is kept, so a full URL and a bare path compare equal. Both "/cal/My%20List/"
    // and "/cal/My List" give "/cal/My List"; "/" gives an empty string.
    QString path = QUrl(href).path(QUrl::FullyDecoded);
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

} // namespace

// Sends a PROPFIND of depth 1, whose answer names the folder itself as well as its direct members,
// and passes on the members alone. On failure the list is empty and the second argument holds the
// message.
void CalDavClient::listFolder(const QString &folderHref, FolderDone done)
{
    const QByteArray body = QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<d:propfind xmlns:d=\"DAV:\"><d:prop><d:resourcetype/><d:getetag/></d:prop>"
        "</d:propfind>");
    // The answer's hrefs are compared with the resolved path, since folderHref may be given in
    // another form than the server uses.
    const QString self = normalPath(resolve(folderHref).path());
    send("PROPFIND", folderHref, body,
         {{"Depth", "1"}, {"Content-Type", "application/xml; charset=utf-8"}},
         [done, self](const Answer &a) {
             if (a.status != 207)
                 return done({}, httpError(a));
             const davxml::Multistatus ms = davxml::parse(a.body);
             if (!ms.ok)
                 return done(
                     {}, CalDavClient::tr("The server's answer was refused: %1.").arg(ms.error));
             QList<FolderEntry> found;
             for (const auto &r : ms.responses) {
                 if (normalPath(r.href) == self)
                     continue;
                 // A member the server reports as missing or refused is not listed.
                 if (r.status != 0 && (r.status < 200 || r.status >= 300))
                     continue;
                 FolderEntry entry;
                 entry.href = r.href;
                 // A property absent from the answer reads as empty, so a member without an etag
                 // is still listed.
                 entry.etag = r.properties.value(QStringLiteral("getetag")).text.trimmed();
                 entry.isFolder = r.properties.value(QStringLiteral("resourcetype"))
                                      .children.contains(QLatin1String("collection"));
                 found.append(entry);
             }
             done(found, {});
         });
}

void CalDavClient::getFile(const QString &href, FileDone done)
{
    send("GET", href, {}, {}, [done](const Answer &a) {
        if (a.status >= 200 && a.status < 300)
            return done(a.body, a.etag, {});
        done({}, {}, httpError(a));
    });
}

// The etag decides what the server may overwrite. Empty means the file must not exist yet
// (If-None-Match: *); otherwise the PUT succeeds only while the server still holds that version
// (If-Match). A failed condition comes back as 412.
void CalDavClient::putFile(const QString &href, const QByteArray &data,
                           const QByteArray &contentType, const QString &etag, WriteDone done)
{
    QList<QPair<QByteArray, QByteArray>> headers{{"Content-Type", contentType}};
    if (etag.isEmpty())
        headers.append(qMakePair(QByteArray("If-None-Match"), QByteArray("*")));
    else
        headers.append(qMakePair(QByteArray("If-Match"), etag.toLatin1()));
    send("PUT", href, data, headers, [done](const Answer &a) {
        if (a.status >= 200 && a.status < 300)
            return done(a.status, a.etag, {});
        // The status is passed on failure too, so the caller can tell a conflict from other
        // errors.
        done(a.status, {},
             a.status == 412 ? CalDavClient::tr("changed on the server meanwhile") : httpError(a));
    });
}
