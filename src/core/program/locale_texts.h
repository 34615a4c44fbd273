// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QString>

// Date and time as the user's locale writes them, always with a four-digit
// year and with seconds (German: 12.12.2026 and 23:51:38).
namespace LocaleTexts {
QString timeText(const QTime &time);
QString dateText(const QDate &date);
} // namespace LocaleTexts
