// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocols/ProtocolExperimentLink.h"

#include "common/NotificationCenter.h"
#include "formats/Clock.h"
#include "protocols/ProtocolLibrary.h"

namespace {

const QString kStartForProtocol = QStringLiteral("startExperimentForProtocol");
const QString kStartedForProtocol = QStringLiteral("experimentStartedForProtocol");
const QString kFinishedSheetClosed = QStringLiteral("experimentFinishedSheetClosed");
const QString kExperimentDeleted = QStringLiteral("experimentDeleted");

CalendarDate keyFrom(const QVariant &object)
{
    const QVariant key = object.toMap().value(QStringLiteral("key"));
    if (!key.isValid())
        return {};
    return CalendarDate(key.toDouble(), Clock::current().systemTimeZone());
}

} // namespace

ProtocolExperimentLink::ProtocolExperimentLink(ProtocolLibrary *library, NotificationCenter *center,
                                               QObject *parent)
    : QObject(parent), m_library(library), m_center(center)
{
    m_library->startExperiment =
        [this](const ProtocolRun::ExperimentRequest &request) -> std::optional<CalendarDate> {
        m_pendingRequest = ++m_requestCounter;
        m_startedKey.reset();
        m_center->post(kStartForProtocol,
                       QVariantMap{{QStringLiteral("request"), m_pendingRequest},
                                   {QStringLiteral("name"), request.name},
                                   {QStringLiteral("description"), request.description},
                                   {QStringLiteral("project"), request.project},
                                   {QStringLiteral("seconds"), request.seconds}});
        m_pendingRequest = 0;
        return m_startedKey;
    };
    m_center->addObserver(this, kStartedForProtocol, [this](const QVariant &object) {
        const QVariantMap reply = object.toMap();
        if (m_pendingRequest != 0 &&
            reply.value(QStringLiteral("request")).toInt() == m_pendingRequest)
            m_startedKey = keyFrom(object);
    });
    m_center->addObserver(this, kFinishedSheetClosed, [this](const QVariant &object) {
        if (const CalendarDate key = keyFrom(object); !key.isNull())
            m_library->experimentEnded(key);
    });
    m_center->addObserver(this, kExperimentDeleted, [this](const QVariant &object) {
        if (const CalendarDate key = keyFrom(object); !key.isNull())
            m_library->experimentGone(key);
    });
}

ProtocolExperimentLink::~ProtocolExperimentLink()
{
    m_center->removeObserver(this);
    m_library->startExperiment = nullptr;
}
