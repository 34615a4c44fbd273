// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class InstanceTest
{
public:
    virtual ~InstanceTest() = default;
    // True when another copy of this program was already running at start-up.
    virtual bool anotherInstanceRunning() const = 0;
};
