// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace ical {

// The program's own properties of a reminder's VEVENT.
inline constexpr char kLoggingProperty[] = "X-CORVANTIMBLE-LOGGING"; // "1": log when due
// When a reminder that does not come back was done (UTC). Events have no completed status
// (RFC 5545 3.8.1.11); older versions wrote STATUS:COMPLETED, which is still read.
inline constexpr char kCompletedProperty[] = "X-CORVANTIMBLE-COMPLETED";

} // namespace ical
