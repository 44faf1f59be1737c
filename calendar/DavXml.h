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
    int status = 0; // a response-level status, when given
};

struct Multistatus
{
    bool ok = false;
    QString error;
    QList<Response> responses;
};

Multistatus parse(const QByteArray &xml);

} // namespace davxml
