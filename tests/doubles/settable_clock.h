// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/platform/clock.h"

// A clock that stands still until a test sets or advances it. It starts at a
// fixed afternoon so that texts built from it are known in advance.
class SettableClock final : public Clock
{
public:
    QDateTime now() const override
    {
        ++reads;
        return m_time;
    }

    void setTime(const QDateTime &time) { m_time = time; }
    void advanceSeconds(qint64 seconds) { m_time = m_time.addSecs(seconds); }
    void advanceMilliseconds(qint64 milliseconds) { m_time = m_time.addMSecs(milliseconds); }

    // How often the time was asked for, for code that should ask once.
    mutable int reads = 0;

private:
    QDateTime m_time = QDateTime(QDate(2026, 12, 12), QTime(14, 3, 22));
};
