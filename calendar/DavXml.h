// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// The parts of a WebDAV multistatus answer (RFC 4918) the calendar client reads.
namespace davxml {

struct Property
{
    QString text;           // all text inside, trimmed
    QStringList hrefs;      // the DAV:href elements inside
    QStringList children;   // local names of the direct child elements
    QStringList components; // name attributes of CALDAV:comp elements inside
};

struct Response
{
    QString href;
    // Properties found with a 2xx status, by local name.
    QHash<QString, Property> properties;
    int status = 0;           // the response's own status (not a propstat's), when given
    QStringList errors;       // local names of the conditions in its DAV:error
    bool failedProps = false; // a propstat with a status other than 2xx or 404
};

struct Multistatus
{
    bool ok = false;
    QString error;
    QList<Response> responses;
    QString syncToken; // the multistatus's own DAV:sync-token (RFC 6578)
    bool hasSyncToken = false;
};

Multistatus parse(const QByteArray &xml);

} // namespace davxml
