// SPDX-License-Identifier: GPL-3.0-or-later
#include "calendar/DavXml.h"

#include <QCoreApplication>
#include <QXmlStreamReader>

namespace davxml {

namespace {

// Elements are matched by namespace URI and not by prefix, because servers choose prefixes freely:
// "D:href", "d:href" and a plain "href" with a default namespace are the same element.
const QString kDav = QStringLiteral("DAV:");

// The second word of the line is taken as the code, so "HTTP/1.1 404 Not Found" gives 404. A line
// without a second word, or with one that is not a number, gives 0, which parse() treats as
// neither success nor 404.
int statusOf(const QString &line)
{
    // "HTTP/1.1 200 OK"
    const QStringList parts = line.simplified().split(QLatin1Char(' '));
    return parts.size() >= 2 ? parts.at(1).toInt() : 0;
}

// Reads the element the reader is on up to its end, filling `p`.
void readProperty(QXmlStreamReader &xml, Property &p)
{
    // Counts the open elements, starting at 1 for the property itself, so the loop stops just
    // after the property's own end tag. atEnd() is also true after an XML error, which ends the
    // loop on cut-off input.
    int depth = 1;
    QString text;
    while (depth > 0 && !xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            // At depth 1 the new element is a direct child; deeper ones add to the text, hrefs and
            // components but not to `children`.
            if (depth == 1)
                p.children.append(xml.name().toString());
            if (xml.name() == QLatin1String("comp"))
                p.components.append(xml.attributes().value(QLatin1String("name")).toString());
            if (xml.name() == QLatin1String("href") && xml.namespaceUri() == kDav) {
                // readElementText() also consumes the end tag of the href, so `depth` must not be
                // raised for it; otherwise the loop would run on past the property. The text is
                // added by hand because no Characters token arrives for it here.
                const QString href = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                p.hrefs.append(href.trimmed());
                text += href;
                break;
            }
            ++depth;
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        case QXmlStreamReader::Characters:
            text += xml.text();
            break;
        default:
            break;
        }
    }
    p.text = text.trimmed();
}

} // namespace

Multistatus parse(const QByteArray &bytes)
{
    Multistatus out;
    QXmlStreamReader xml(bytes);
    bool sawRoot = false;
    Response current;
    bool inResponse = false;
    bool inPropstat = false;
    // Properties wait here until their propstat closes, because the status that decides whether
    // they count usually follows them in the text.
    QHash<QString, Property> pending;
    int propstatStatus = 0;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::DTD) {
            // No DTDs: nothing here needs entities, and they are a way to blow up memory.
            out.error = QCoreApplication::translate(
                "DavXml", "the answer carries a document type declaration");
            return out;
        }
        if (token == QXmlStreamReader::StartElement) {
            const QStringView name = xml.name();
            const bool dav = xml.namespaceUri() == kDav;
            if (!sawRoot) {
                if (name != QLatin1String("multistatus") || !dav) {
                    out.error = QCoreApplication::translate(
                        "DavXml", "the answer is not a WebDAV multistatus");
                    return out;
                }
                sawRoot = true;
                continue;
            }
            // This passes over the tag alone, not what is inside it: DAV elements nested in a
            // foreign one are still looked at.
            if (!dav)
                continue;
            if (name == QLatin1String("response")) {
                current = Response();
                inResponse = true;
            } else if (!inResponse && name == QLatin1String("sync-token")) {
                // Taken as the answer's own token because it stands outside a response. A
                // sync-token among a response's properties is consumed by readProperty() and ends
                // up in `properties`.
                out.syncToken = xml.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
                out.hasSyncToken = true;
            } else if (inResponse && name == QLatin1String("href") && current.href.isEmpty()) {
                current.href = xml.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
            } else if (inResponse && name == QLatin1String("propstat")) {
                pending.clear();
                propstatStatus = 0;
                inPropstat = true;
            } else if (inResponse && name == QLatin1String("status")) {
                const int status =
                    statusOf(xml.readElementText(QXmlStreamReader::SkipChildElements));
                // The same element name serves two purposes: inside a propstat it rates that group
                // of properties, outside it rates the whole response.
                if (inPropstat)
                    propstatStatus = status;
                else
                    current.status = status;
            } else if (inResponse && !inPropstat && name == QLatin1String("error")) {
                Property conditions;
                readProperty(xml, conditions);
                current.errors = conditions.children;
            } else if (inResponse && name == QLatin1String("prop")) {
                // readProperty() consumes each property together with its end tag, so an end tag
                // seen by this loop is that of the prop element.
                while (!xml.atEnd()) {
                    const auto t = xml.readNext();
                    if (t == QXmlStreamReader::EndElement)
                        break;
                    if (t == QXmlStreamReader::StartElement) {
                        Property p;
                        const QString local = xml.name().toString();
                        readProperty(xml, p);
                        // The key is the local name without its namespace. Two properties with the
                        // same local name share one entry, and the later one wins.
                        pending.insert(local, p);
                    }
                }
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (xml.namespaceUri() != kDav)
                continue;
            if (xml.name() == QLatin1String("propstat")) {
                // Properties of several successful propstats are merged. A 404 means the server
                // does not have the property, which is an ordinary answer and sets no flag. A 500,
                // or a propstat without a readable status (0), sets failedProps.
                if (propstatStatus >= 200 && propstatStatus < 300)
                    current.properties.insert(pending);
                else if (propstatStatus != 404)
                    current.failedProps = true;
                pending.clear();
                inPropstat = false;
            } else if (xml.name() == QLatin1String("response")) {
                out.responses.append(current);
                inResponse = false;
            }
        }
    }
    // The loop also ends on an error, so this has to be checked before the result is called good.
    // The responses read so far are dropped, so a caller cannot take a cut-off list for the
    // complete one.
    if (xml.hasError()) {
        out.error =
            QCoreApplication::translate("DavXml", "the answer is not well-formed XML (%1, line %2)")
                .arg(xml.errorString())
                .arg(xml.lineNumber());
        out.responses.clear();
        return out;
    }
    if (!sawRoot) {
        out.error = QCoreApplication::translate("DavXml", "the answer is empty");
        return out;
    }
    out.ok = true;
    return out;
}

} // namespace davxml
