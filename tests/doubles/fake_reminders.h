// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/reminders/reminders.h"

// count() reports whatever the test puts in n; shown counts the calls to showWindow().
class FakeReminders final : public Reminders
{
public:
    int count() const override { return n; }
    void showWindow() override { ++shown; }
    int n = 0;
    int shown = 0;
};
