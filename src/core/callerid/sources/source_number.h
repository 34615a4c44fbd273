// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// A caller's number as a router or a caller-id server gives it, written the
// way the caller display writes a CAPI caller: the digits as dialled back
// ("0301234567", "0041...") with a leading "+" turned into "00", and
// separators dropped. A withheld or unknown caller (empty, PRIVATE,
// ANONYMOUS, OUT-OF-AREA, NO-NUMBER, "-" or no digit at all) becomes
// "Unbekannt", the marker a CAPI call carries for a caller withheld without
// a numbering plan; the call filter treats it as a caller without a number.
namespace SourceNumber {

QString callernr(const QString &number);

} // namespace SourceNumber
