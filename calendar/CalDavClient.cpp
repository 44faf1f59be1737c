// SPDX-License-Identifier: GPL-3.0-or-later
#include "calendar/CalDavClient.h"

#include "calendar/DavXml.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QXmlStreamWriter>
#include <memory>

namespace {

// Speaks CalDAV over HTTP: a public call builds an XML or plain request, send() posts it, and a
// lambda turns the reply into the caller's result. send() resolves the href against the account's
// server, checks the origin, gathers the body up to a size cap and reduces every outcome to an
// Answer, where status 0 goes with an error text. The lambdas then demand status 207 where XML is
// due, parse with davxml::parse and pass on either data or an error. Some calls chain: discovery
// walks from principal to home to calendars, and a sync listing repeats itself or falls back to
// PROPFIND. Running replies are kept in m_inFlight, and m_shutDown silences their callbacks. The
// account must be set before the first request, since hrefs are resolved against it.
const QByteArray kXml = QByteArrayLiteral("application/xml; charset=utf-8");

// `props` is pasted in as raw XML, without escaping, so it must be well-formed and use the
// prefixes d and c that are bound here.
QByteArray propfindBody(const QByteArray &props)
{
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                             "<d:propfind xmlns:d=\"DAV:\" "
                             "xmlns:c=\"urn:ietf:params:xml:ns:caldav\"><d:prop>") +
           props + QByteArrayLiteral("</d:prop></d:propfind>");
}

// Only outer white space goes. Quotes and a weak W/ prefix stay, so the value can be sent back in
// If-Match just as the server wrote it.
QString plainEtag(QString etag)
{
    return etag.trimmed();
}

} // namespace

CalDavClient::CalDavClient(QObject *parent)
    : QObject(parent), m_network(new QNetworkAccessManager(this))
{
}

// The shutdown has to happen here, while the members still exist: aborting a reply runs the
// finished handler, which changes m_inFlight. The network manager is a child object and is deleted
// later, by the QObject base.
CalDavClient::~CalDavClient()
{
    shutDown();
}

void CalDavClient::shutDown()
{
    // Must be set before the abort: the finished handlers run from within abort() and look at this
    // flag to decide whether to call back.
    m_shutDown = true;
    abortAll();
}

QUrl CalDavClient::resolve(const QString &href) const
{
    return m_account.server.resolved(QUrl(href));
}

bool CalDavClient::sameOrigin(const QUrl &url) const
{
    const QUrl &server = m_account.server;
    return url.scheme() == server.scheme() &&
           url.host().compare(server.host(), Qt::CaseInsensitive) == 0 &&
           url.port(server.scheme() == QLatin1String("https") ? 443 : 80) ==
               server.port(server.scheme() == QLatin1String("https") ? 443 : 80);
}

// Gives one spelling for hrefs that differ in percent-encoding, in a trailing slash or in being
// absolute: "/cal/a%20b/" and "/cal/a b" both give "/cal/a b". The root path keeps its single
// slash. The result is for comparing; requests use the href as the server gave it.
QString CalDavClient::pathOf(const QString &href) const
{
    QString path = resolve(href).path(QUrl::FullyDecoded);
    while (path.endsWith(QLatin1Char('/')) && path.size() > 1)
        path.chop(1);
    return path;
}

// Only direct members count. For the collection "/cal", "/cal/x.ics" is a member; "/cal/sub/x.ics"
// is too deep, and "/cal" itself is not one. The slash added to the collection keeps
// "/calendar2/x.ics" from matching "/cal".
bool CalDavClient::isMember(const QString &href, const QString &collectionHref) const
{
    const QString collection = pathOf(collectionHref) + QLatin1Char('/');
    const QString path = pathOf(href);
    return path.startsWith(collection) && path.size() > collection.size() &&
           !path.mid(collection.size()).contains(QLatin1Char('/'));
}

QString CalDavClient::httpError(const Answer &answer)
{
    // A text set by send() wins, because the status is then 0 and says nothing.
    if (!answer.error.isEmpty())
        return answer.error;
    if (answer.status == 401 || answer.status == 403)
        return CalDavClient::tr("The server refused the user name or password.");
    // Callers come here with a 2xx too, when they needed a 207 and got, say, a 200 with a login
    // page.
    if (answer.status >= 200 && answer.status < 300 &&
        answer.contentType.toLower().contains("html"))
        return CalDavClient::tr("The address answers with a web page, not as a calendar server "
                                "(a network login page, or the wrong address?).");
    return CalDavClient::tr("The server answered with error %1.").arg(answer.status);
}

// For a 207 whose body did not parse. An HTML body is reported as a web page by handing
// httpError() a made-up answer with status 200, which takes it to that branch; otherwise the
// parser's reason is shown.
QString CalDavClient::xmlError(const Answer &answer, const QString &parseError)
{
    if (answer.contentType.toLower().contains("html"))
        return httpError({200, {}, {}, answer.contentType, {}});
    return CalDavClient::tr("The server's answer was refused: %1.").arg(parseError);
}

void CalDavClient::abortAll()
{
    // The loop needs its own copy: abort() leads to the finished handler, which removes the reply
    // from m_inFlight. Requests that a callback starts meanwhile are not in the copy and go on.
    const auto replies = m_inFlight;
    for (QNetworkReply *reply : replies)
        reply->abort();
}

// Sends one request and hands its outcome to `done`, later and never from within this call.
// `headers` are set after the Authorization header, so one of the same name would replace it.
// After a shutdown the call returns at once and `done` is dropped.
void CalDavClient::send(const QByteArray &verb, const QString &href, const QByteArray &body,
                        const QList<QPair<QByteArray, QByteArray>> &headers, AnswerDone done)
{
    if (m_shutDown)
        return;
    const QUrl url = resolve(href);
    if (!url.isValid() || !sameOrigin(url)) {
        // The password goes to the configured server only.
        Answer answer;
        answer.error =
            CalDavClient::tr("The server pointed to another host (%1); refused.").arg(url.host());
        // Queued, so that a refusal reaches the caller asynchronously like a real answer, and not
        // before send() has returned.
        QMetaObject::invokeMethod(
            this, [done, answer] { done(answer); }, Qt::QueuedConnection);
        return;
    }
    QNetworkRequest request(url);
    // This limits the time without any transfer, not the whole duration: a slow answer that keeps
    // coming is not cut off.
    request.setTransferTimeout(m_timeoutMs);
    // Qt refuses a compressed answer that unpacks past 10 MB; the cap below is ours.
    request.setDecompressedSafetyCheckThreshold(m_maxBytes);
    // Qt holds each redirect back until redirectAllowed is emitted, which gives the handler below
    // the chance to check the target first.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    // A cached answer could carry old ETags, and later conditional writes would then fail or a
    // change would go unseen.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    const QByteArray credentials =
        (m_account.user + QLatin1Char(':') + m_account.password).toUtf8().toBase64();
    request.setRawHeader("Authorization", "Basic " + credentials);
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);

    QNetworkReply *reply = m_network->sendCustomRequest(request, verb, body);
    m_inFlight.append(reply);
    // Shared by the handlers below, which run after send() has returned; the shared pointer keeps
    // it alive as long as one of them exists.
    struct State
    {
        QString refused;
        QByteArray body; // what was read so far
    };
    auto state = std::make_shared<State>();
    // A copy, so a later setMaxAnswerBytes() does not move the limit of a request already running.
    const qint64 cap = m_maxBytes;
    // The reason must be stored before abort(), because the finished handler runs during that call
    // and reads it. The first reason is kept if several arise.
    auto refuse = [reply, state](const QString &why) {
        if (state->refused.isEmpty())
            state->refused = why;
        reply->abort();
    };
    // The target may be relative, so it is resolved against the reply's current URL before the
    // comparison.
    connect(reply, &QNetworkReply::redirected, reply, [this, reply, refuse](const QUrl &to) {
        if (sameOrigin(reply->url().resolved(to)))
            emit reply->redirectAllowed();
        else
            refuse(CalDavClient::tr("The server redirected to another host (%1); refused.")
                       .arg(to.host()));
    });
    // Refuses early, before the body is read, when the server declares its length. With a cap of
    // 16 MB, a Content-Length of 20971520 is refused as 20 MB. A missing header reads as 0 and
    // passes; the count in readyRead covers that case.
    connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, refuse, cap] {
        const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (length > cap)
            refuse(CalDavClient::tr("The server's answer is too large (%1 MB); refused.")
                       .arg(length / (1024 * 1024)));
    });
    // The answer is taken as it comes, through a small buffer, and cut at the cap: a body that
    // never ends (chunked, or without a length) is not held in memory past it.
    reply->setReadBufferSize(256 * 1024);
    connect(reply, &QNetworkReply::readyRead, reply, [reply, state, refuse, cap] {
        if (!state->refused.isEmpty())
            return;
        // Asks for at most one byte more than the cap. That byte tells a body of exactly the cap,
        // which is accepted, from one that is longer, and the amount stays positive because a body
        // over the cap is refused at once.
        state->body += reply->read(cap + 1 - state->body.size());
        if (state->body.size() > cap)
            refuse(CalDavClient::tr("The server's answer is too large (over %1 MB); refused.")
                       .arg(cap / (1024 * 1024)));
    });
    // Turns the end of the reply into an Answer. The order of the branches matters: a refusal of
    // our own comes first, since it also shows up as an aborted reply, and the body is taken only
    // when nothing else has failed.
    connect(reply, &QNetworkReply::finished, this, [this, reply, state, done, cap] {
        m_inFlight.removeOne(reply);
        // Deleted later, not now: the reply is still emitting its signal.
        reply->deleteLater();
        if (m_shutDown)
            return;
        Answer answer;
        answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (!state->refused.isEmpty()) {
            answer.status = 0;
            answer.error = state->refused;
        } else if (answer.status != 0 && reply->error() != QNetworkReply::NoError &&
                   ((answer.status >= 200 && answer.status < 300) ||
                    !((reply->error() > 200 && reply->error() < 300) ||
                      (reply->error() > 400 && reply->error() < 500)))) {
            // An answer that broke off or could not be unpacked: its body is not all there.
            // (An error answer's status comes with an error of its own: that one is read below.)
            answer.status = 0;
            answer.error = CalDavClient::tr("The server's answer could not be read (%1).")
                               .arg(reply->errorString());
        } else if (answer.status >= 300 && answer.status < 400) {
            answer.status = 0;
            answer.error = CalDavClient::tr("The server redirected the request; refused.");
        } else if (answer.status == 0) {
            switch (reply->error()) {
            // Qt reports a transfer time-out as a cancelled operation, so both share one text. A
            // request stopped by abortAll() before any status arrived gets it too.
            case QNetworkReply::OperationCanceledError:
            case QNetworkReply::TimeoutError:
                answer.error = CalDavClient::tr("The server did not answer in time.");
                break;
            case QNetworkReply::ConnectionRefusedError:
            case QNetworkReply::HostNotFoundError:
                answer.error = CalDavClient::tr("The server cannot be reached (%1).")
                                   .arg(reply->errorString());
                break;
            default:
                answer.error = CalDavClient::tr("The connection to the server failed (%1).")
                                   .arg(reply->errorString());
                break;
            }
        } else {
            // Bytes can still wait in the reply when it finishes, so the rest is added here under
            // the same limit of one byte past the cap.
            answer.body = state->body + reply->read(cap + 1 - state->body.size());
            if (answer.body.size() > cap) {
                answer.status = 0;
                answer.body.clear();
                answer.error = CalDavClient::tr("The server's answer is too large; refused.");
            }
            answer.etag = plainEtag(QString::fromLatin1(reply->rawHeader("ETag")));
            answer.contentType = reply->rawHeader("Content-Type");
        }
        done(answer);
    });
}

// Takes the shortest way the server offers: a calendar home named at the configured address, else
// the principal's home through findHome(), else the configured path itself as the home. The home
// is searched for in all responses before a principal is considered.
void CalDavClient::discover(CollectionsDone done)
{
    const QByteArray body =
        propfindBody("<d:current-user-principal/><c:calendar-home-set/><d:resourcetype/>");
    send("PROPFIND",
         m_account.server.path().isEmpty() ? QStringLiteral("/") : m_account.server.path(), body,
         {{"Depth", "0"}, {"Content-Type", kXml}}, [this, done](const Answer &a) {
             if (a.status != 207)
                 return done({}, httpError(a));
             const davxml::Multistatus ms = davxml::parse(a.body);
             if (!ms.ok)
                 return done({}, xmlError(a, ms.error));
             for (const auto &r : ms.responses) {
                 const auto home = r.properties.value(QStringLiteral("calendar-home-set"));
                 if (!home.hrefs.isEmpty())
                     return listCalendars(home.hrefs.first(), done);
             }
             for (const auto &r : ms.responses) {
                 const auto principal =
                     r.properties.value(QStringLiteral("current-user-principal"));
                 if (!principal.hrefs.isEmpty())
                     return findHome(principal.hrefs.first(), done);
             }
             listCalendars(m_account.server.path(), done);
         });
}

// The second step of discovery. When the principal names no home, the principal's own address is
// listed in its place.
void CalDavClient::findHome(const QString &principal, CollectionsDone done)
{
    send("PROPFIND", principal, propfindBody("<c:calendar-home-set/>"),
         {{"Depth", "0"}, {"Content-Type", kXml}}, [this, principal, done](const Answer &a) {
             if (a.status != 207)
                 return done({}, httpError(a));
             const davxml::Multistatus ms = davxml::parse(a.body);
             if (!ms.ok)
                 return done({}, xmlError(a, ms.error));
             for (const auto &r : ms.responses) {
                 const auto home = r.properties.value(QStringLiteral("calendar-home-set"));
                 if (!home.hrefs.isEmpty())
                     return listCalendars(home.hrefs.first(), done);
             }
             listCalendars(principal, done);
         });
}

void CalDavClient::listCalendars(const QString &home, CollectionsDone done)
{
    // Depth 1 covers the home and its direct children, so a home that is itself a calendar is
    // found as well.
    send("PROPFIND", home,
         propfindBody("<d:resourcetype/><d:displayname/><c:supported-calendar-component-set/>"),
         {{"Depth", "1"}, {"Content-Type", kXml}}, [done](const Answer &a) {
             if (a.status != 207)
                 return done({}, httpError(a));
             const davxml::Multistatus ms = davxml::parse(a.body);
             if (!ms.ok)
                 return done({}, xmlError(a, ms.error));
             QList<Collection> found;
             for (const auto &r : ms.responses) {
                 const auto type = r.properties.value(QStringLiteral("resourcetype"));
                 if (!type.children.contains(QLatin1String("calendar")))
                     continue;
                 Collection c;
                 c.href = r.href;
                 c.displayName = r.properties.value(QStringLiteral("displayname")).text;
                 const auto comps =
                     r.properties.value(QStringLiteral("supported-calendar-component-set"))
                         .components;
                 if (!comps.isEmpty()) {
                     c.events = comps.contains(QLatin1String("VEVENT"));
                     c.toDos = comps.contains(QLatin1String("VTODO"));
                 }
                 found.append(c);
             }
             done(found, {});
         });
}

void CalDavClient::fetchAll(const QString &collectionHref, ResourcesDone done)
{
    const QByteArray body = QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<c:calendar-query xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:caldav\">"
        "<d:prop><d:getetag/><c:calendar-data/></d:prop>"
        "<c:filter><c:comp-filter name=\"VCALENDAR\"/></c:filter></c:calendar-query>");
    send("REPORT", collectionHref, body, {{"Depth", "1"}, {"Content-Type", kXml}},
         [done](const Answer &a) {
             if (a.status != 207)
                 return done({}, httpError(a));
             const davxml::Multistatus ms = davxml::parse(a.body);
             if (!ms.ok)
                 return done({}, xmlError(a, ms.error));
             QList<Resource> found;
             for (const auto &r : ms.responses) {
                 const auto data = r.properties.value(QStringLiteral("calendar-data"));
                 // Responses without calendar data give nothing to return and are left out,
                 // without an error.
                 if (data.text.isEmpty())
                     continue;
                 found.append({r.href,
                               plainEtag(r.properties.value(QStringLiteral("getetag")).text),
                               data.text.toUtf8()});
             }
             done(found, {});
         });
}

void CalDavClient::put(const QString &href, const QByteArray &data, const QString &etag,
                       WriteDone done)
{
    putFile(href, data, QByteArrayLiteral("text/calendar; charset=utf-8"), etag, std::move(done));
}

void CalDavClient::remove(const QString &href, const QString &etag, WriteDone done)
{
    QList<QPair<QByteArray, QByteArray>> headers;
    // With no ETag the DELETE carries no condition and applies to whatever version is there.
    if (!etag.isEmpty())
        headers.append(qMakePair(QByteArray("If-Match"), etag.toLatin1()));
    send("DELETE", href, {}, headers, [done](const Answer &a) {
        // A 404 counts as success, since the resource is gone as wanted; the caller still sees the
        // status.
        if ((a.status >= 200 && a.status < 300) || a.status == 404)
            return done(a.status, {}, {});
        done(a.status, {},
             a.status == 412 ? CalDavClient::tr("changed on the server meanwhile") : httpError(a));
    });
}

// Tries the sync report first, unless an earlier call found that this collection does not support
// it.
void CalDavClient::list(const QString &collectionHref, const QString &syncToken, ListingDone done)
{
    if (m_noSyncReport.contains(pathOf(collectionHref)))
        return propfindListing(collectionHref, done);
    syncCollection(collectionHref, syncToken, Listing(), 0, done);
}

// One round of the listing. `soFar` carries what earlier rounds found and `round` counts them; a
// shortened answer leads to another call with the new token. An empty token asks for all members.
void CalDavClient::syncCollection(const QString &collectionHref, const QString &token,
                                  Listing soFar, int round, ListingDone done)
{
    QByteArray body;
    // The writer escapes the token, which is the server's own text and may hold characters such as
    // & or <.
    QXmlStreamWriter w(&body);
    w.writeStartDocument();
    w.writeNamespace(QStringLiteral("DAV:"), QStringLiteral("d"));
    w.writeStartElement(QStringLiteral("DAV:"), QStringLiteral("sync-collection"));
    w.writeTextElement(QStringLiteral("DAV:"), QStringLiteral("sync-token"), token);
    w.writeTextElement(QStringLiteral("DAV:"), QStringLiteral("sync-level"), QStringLiteral("1"));
    w.writeStartElement(QStringLiteral("DAV:"), QStringLiteral("prop"));
    w.writeEmptyElement(QStringLiteral("DAV:"), QStringLiteral("getetag"));
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    send("REPORT", collectionHref, body, {{"Depth", "1"}, {"Content-Type", kXml}},
         [this, collectionHref, token, soFar, round, done](const Answer &a) mutable {
             if (a.status == 403 || a.status == 409 || (a.status == 400 && !token.isEmpty())) {
                 if (!token.isEmpty()) {
                     // The token is not one of this collection's (it was made anew, or the
                     // server forgot): list it all, as a collection never seen before.
                     Listing fresh;
                     // Starting from an empty Listing drops what earlier rounds gathered under the
                     // refused token, and the flag tells the caller that its stored state no
                     // longer applies.
                     fresh.tokenRefused = true;
                     return syncCollection(collectionHref, QString(), fresh, 0, done);
                 }
             }
             if (a.status != 207) {
                 // Only a refusal of the very first request with an empty token shows that the
                 // report itself is unsupported. For example, a 403 to an old token leads to a
                 // retry without one, and a second 403 then ends here. An empty a.error ensures
                 // the server really answered.
                 if (a.error.isEmpty() && token.isEmpty() && round == 0 &&
                     (a.status == 400 || a.status == 403 || a.status == 405 || a.status == 415 ||
                      a.status == 501)) {
                     // No sync tokens here: list the ETags instead.
                     m_noSyncReport.insert(pathOf(collectionHref));
                     return propfindListing(collectionHref, done);
                 }
                 if (a.status == 404 || a.status == 410)
                     return done({}, CalDavClient::tr("The calendar %1 is not on the server.")
                                         .arg(collectionHref));
                 return done({}, httpError(a));
             }
             const davxml::Multistatus ms = davxml::parse(a.body);
             if (!ms.ok)
                 return done({}, xmlError(a, ms.error));
             Listing &out = soFar;
             out.incremental = out.incremental || !token.isEmpty();
             bool truncated = false;
             const QString self = pathOf(collectionHref);
             for (const auto &r : ms.responses) {
                 if (pathOf(r.href) == self) {
                     // 507 on the collection: more changes follow from the new token.
                     truncated = truncated || r.status == 507;
                     continue;
                 }
                 if (r.status == 404 || r.status == 410) {
                     out.gone.append(r.href);
                 } else if ((r.status == 0 || (r.status >= 200 && r.status < 300)) &&
                            r.properties.contains(QStringLiteral("getetag"))) {
                     out.present.append(
                         {r.href,
                          plainEtag(r.properties.value(QStringLiteral("getetag")).text),
                          {}});
                 } else if (out.doubt.isEmpty()) {
                     out.doubt = CalDavClient::tr("the server did not answer for %1 (%2)")
                                     .arg(r.href)
                                     .arg(r.status);
                 }
             }
             // Still delivered with an empty error, so callers must look at `complete` and `doubt`
             // before they rely on the listing.
             if (!ms.hasSyncToken) {
                 if (out.doubt.isEmpty())
                     out.doubt = CalDavClient::tr("the server's listing carries no sync token");
                 out.complete = false;
                 return done(out, {});
             }
             out.syncToken = ms.syncToken;
             if (truncated) {
                 // Two guards against endless rounds: the token must have changed, and the counter
                 // stops at 1000.
                 if (round < 1000 && ms.syncToken != token)
                     return syncCollection(collectionHref, ms.syncToken, out, round + 1, done);
                 if (out.doubt.isEmpty())
                     out.doubt = CalDavClient::tr("the server cut its listing short (507)");
             }
             // A list of changes leaves out unchanged members, so a member missing from it must
             // not be taken as deleted; it is therefore never marked complete.
             out.complete = out.doubt.isEmpty() && !out.incremental;
             done(out, {});
         });
}

// The full listing for servers without sync tokens. syncToken stays empty, and `complete` is set
// only when no doubt came up.
void CalDavClient::propfindListing(const QString &collectionHref, ListingDone done)
{
    send("PROPFIND", collectionHref, propfindBody("<d:getetag/><d:resourcetype/>"),
         {{"Depth", "1"}, {"Content-Type", kXml}}, [this, collectionHref, done](const Answer &a) {
             if (a.status == 404 || a.status == 410)
                 return done(
                     {},
                     CalDavClient::tr("The calendar %1 is not on the server.").arg(collectionHref));
             if (a.status != 207)
                 return done({}, httpError(a));
             const davxml::Multistatus ms = davxml::parse(a.body);
             if (!ms.ok)
                 return done({}, xmlError(a, ms.error));
             Listing out;
             bool sawSelf = false;
             const QString self = pathOf(collectionHref);
             for (const auto &r : ms.responses) {
                 if (pathOf(r.href) == self) {
                     sawSelf = r.status == 0 || (r.status >= 200 && r.status < 300);
                     continue;
                 }
                 // Nested collections are not calendar resources; they are skipped before their
                 // status is looked at, so they raise no doubt.
                 if (r.properties.value(QStringLiteral("resourcetype"))
                         .children.contains(QLatin1String("collection")))
                     continue;
                 if ((r.status == 0 || (r.status >= 200 && r.status < 300)) &&
                     r.properties.contains(QStringLiteral("getetag"))) {
                     out.present.append(
                         {r.href,
                          plainEtag(r.properties.value(QStringLiteral("getetag")).text),
                          {}});
                 } else if (r.status == 404 || r.status == 410) {
                     out.gone.append(r.href);
                 } else if (out.doubt.isEmpty()) {
                     out.doubt = r.status == 507
                                     ? CalDavClient::tr("the server cut its listing short (507)")
                                     : CalDavClient::tr("the server did not answer for %1 (%2)")
                                           .arg(r.href)
                                           .arg(r.status);
                 }
             }
             // Depth 1 should include the collection itself. Without this test a 207 with no
             // responses at all would pass as a complete listing of an empty calendar.
             if (!sawSelf && out.doubt.isEmpty())
                 out.doubt = CalDavClient::tr("the server's listing does not list the calendar "
                                              "itself");
             out.complete = out.doubt.isEmpty();
             done(out, {});
         });
}

// Sorts the answers into resources, gone and failed, and adds to failed those hrefs the server
// passed over. An empty list of hrefs still sends a request.
void CalDavClient::multiget(const QString &collectionHref, const QStringList &hrefs,
                            FetchedDone done)
{
    QByteArray body;
    QXmlStreamWriter w(&body);
    w.writeStartDocument();
    w.writeNamespace(QStringLiteral("DAV:"), QStringLiteral("d"));
    w.writeNamespace(QStringLiteral("urn:ietf:params:xml:ns:caldav"), QStringLiteral("c"));
    w.writeStartElement(QStringLiteral("urn:ietf:params:xml:ns:caldav"),
                        QStringLiteral("calendar-multiget"));
    w.writeStartElement(QStringLiteral("DAV:"), QStringLiteral("prop"));
    w.writeEmptyElement(QStringLiteral("DAV:"), QStringLiteral("getetag"));
    w.writeEmptyElement(QStringLiteral("urn:ietf:params:xml:ns:caldav"),
                        QStringLiteral("calendar-data"));
    w.writeEndElement();
    for (const QString &href : hrefs)
        w.writeTextElement(QStringLiteral("DAV:"), QStringLiteral("href"), href);
    w.writeEndElement();
    w.writeEndDocument();
    send("REPORT", collectionHref, body, {{"Depth", "1"}, {"Content-Type", kXml}},
         [this, hrefs, done](const Answer &a) {
             if (a.status != 207)
                 return done({}, httpError(a));
             const davxml::Multistatus ms = davxml::parse(a.body);
             if (!ms.ok)
                 return done({}, xmlError(a, ms.error));
             Fetched out;
             QSet<QString> answered;
             for (const auto &r : ms.responses) {
                 answered.insert(pathOf(r.href));
                 const auto data = r.properties.value(QStringLiteral("calendar-data"));
                 if (r.status == 404 || r.status == 410)
                     out.gone.append(r.href);
                 else if (!data.text.isEmpty())
                     out.resources.append(
                         {r.href, plainEtag(r.properties.value(QStringLiteral("getetag")).text),
                          data.text.toUtf8()});
                 else
                     out.failed.append(r.href);
             }
             // These keep the caller's spelling, while the entries above carry the server's.
             for (const QString &href : hrefs)
                 if (!answered.contains(pathOf(href)))
                     out.failed.append(href);
             done(out, {});
         });
}
