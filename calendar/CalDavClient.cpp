// SPDX-License-Identifier: GPL-3.0-or-later
#include "calendar/CalDavClient.h"

#include "calendar/DavXml.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <memory>

namespace {

const QByteArray kXml = QByteArrayLiteral("application/xml; charset=utf-8");

QByteArray propfindBody(const QByteArray &props)
{
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                             "<d:propfind xmlns:d=\"DAV:\" "
                             "xmlns:c=\"urn:ietf:params:xml:ns:caldav\"><d:prop>") +
           props + QByteArrayLiteral("</d:prop></d:propfind>");
}

QString plainEtag(QString etag)
{
    return etag.trimmed();
}

} // namespace

CalDavClient::CalDavClient(QObject *parent)
    : QObject(parent), m_network(new QNetworkAccessManager(this))
{
}

CalDavClient::~CalDavClient()
{
    shutDown();
}

void CalDavClient::shutDown()
{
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

QString CalDavClient::httpError(const Answer &answer)
{
    if (!answer.error.isEmpty())
        return answer.error;
    if (answer.status == 401 || answer.status == 403)
        return CalDavClient::tr("The server refused the user name or password.");
    return CalDavClient::tr("The server answered with error %1.").arg(answer.status);
}

void CalDavClient::abortAll()
{
    const auto replies = m_inFlight;
    for (QNetworkReply *reply : replies)
        reply->abort();
}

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
        QMetaObject::invokeMethod(
            this, [done, answer] { done(answer); }, Qt::QueuedConnection);
        return;
    }
    QNetworkRequest request(url);
    request.setTransferTimeout(m_timeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    const QByteArray credentials =
        (m_account.user + QLatin1Char(':') + m_account.password).toUtf8().toBase64();
    request.setRawHeader("Authorization", "Basic " + credentials);
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);

    QNetworkReply *reply = m_network->sendCustomRequest(request, verb, body);
    m_inFlight.append(reply);
    struct State
    {
        QString refused;
    };
    auto state = std::make_shared<State>();
    const qint64 cap = m_maxBytes;
    auto refuse = [reply, state](const QString &why) {
        if (state->refused.isEmpty())
            state->refused = why;
        reply->abort();
    };
    connect(reply, &QNetworkReply::redirected, reply, [this, reply, refuse](const QUrl &to) {
        if (sameOrigin(reply->url().resolved(to)))
            emit reply->redirectAllowed();
        else
            refuse(CalDavClient::tr("The server redirected to another host (%1); refused.")
                       .arg(to.host()));
    });
    connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, refuse, cap] {
        const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (length > cap)
            refuse(CalDavClient::tr("The server's answer is too large (%1 MB); refused.")
                       .arg(length / (1024 * 1024)));
    });
    connect(reply, &QNetworkReply::downloadProgress, reply, [refuse, cap](qint64 received, qint64) {
        if (received > cap)
            refuse(CalDavClient::tr("The server's answer is too large (over %1 MB); refused.")
                       .arg(cap / (1024 * 1024)));
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, state, done, cap] {
        m_inFlight.removeOne(reply);
        reply->deleteLater();
        if (m_shutDown)
            return;
        Answer answer;
        answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (!state->refused.isEmpty()) {
            answer.status = 0;
            answer.error = state->refused;
        } else if (answer.status >= 300 && answer.status < 400) {
            answer.status = 0;
            answer.error = CalDavClient::tr("The server redirected the request; refused.");
        } else if (answer.status == 0) {
            switch (reply->error()) {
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
            answer.body = reply->read(cap + 1);
            if (answer.body.size() > cap) {
                answer.status = 0;
                answer.body.clear();
                answer.error = CalDavClient::tr("The server's answer is too large; refused.");
            }
            answer.etag = plainEtag(QString::fromLatin1(reply->rawHeader("ETag")));
        }
        done(answer);
    });
}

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
                 return done(
                     {}, CalDavClient::tr("The server's answer was refused: %1.").arg(ms.error));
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

void CalDavClient::findHome(const QString &principal, CollectionsDone done)
{
    send("PROPFIND", principal, propfindBody("<c:calendar-home-set/>"),
         {{"Depth", "0"}, {"Content-Type", kXml}}, [this, principal, done](const Answer &a) {
             if (a.status != 207)
                 return done({}, httpError(a));
             const davxml::Multistatus ms = davxml::parse(a.body);
             if (!ms.ok)
                 return done(
                     {}, CalDavClient::tr("The server's answer was refused: %1.").arg(ms.error));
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
    send("PROPFIND", home,
         propfindBody("<d:resourcetype/><d:displayname/><c:supported-calendar-component-set/>"),
         {{"Depth", "1"}, {"Content-Type", kXml}}, [done](const Answer &a) {
             if (a.status != 207)
                 return done({}, httpError(a));
             const davxml::Multistatus ms = davxml::parse(a.body);
             if (!ms.ok)
                 return done(
                     {}, CalDavClient::tr("The server's answer was refused: %1.").arg(ms.error));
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
    send(
        "REPORT", collectionHref, body, {{"Depth", "1"}, {"Content-Type", kXml}},
        [done](const Answer &a) {
            if (a.status != 207)
                return done({}, httpError(a));
            const davxml::Multistatus ms = davxml::parse(a.body);
            if (!ms.ok)
                return done({},
                            CalDavClient::tr("The server's answer was refused: %1.").arg(ms.error));
            QList<Resource> found;
            for (const auto &r : ms.responses) {
                const auto data = r.properties.value(QStringLiteral("calendar-data"));
                if (data.text.isEmpty())
                    continue;
                found.append({r.href, plainEtag(r.properties.value(QStringLiteral("getetag")).text),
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
    if (!etag.isEmpty())
        headers.append(qMakePair(QByteArray("If-Match"), etag.toLatin1()));
    send("DELETE", href, {}, headers, [done](const Answer &a) {
        if ((a.status >= 200 && a.status < 300) || a.status == 404)
            return done(a.status, {}, {});
        done(a.status, {},
             a.status == 412 ? CalDavClient::tr("changed on the server meanwhile") : httpError(a));
    });
}
