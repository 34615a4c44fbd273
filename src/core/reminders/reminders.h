// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the main window asks of the reminders.
class Reminders
{
public:
    virtual ~Reminders() = default;
    virtual int count() const = 0;
    virtual void showWindow() = 0;
};
