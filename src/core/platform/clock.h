// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>

// The current date and time, given by now() behind a virtual call.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};
