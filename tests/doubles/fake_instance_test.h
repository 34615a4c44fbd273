// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/platform/instance_test.h"

// Answers whether another instance runs with whatever the test puts in another, which is false by
// default.
class FakeInstanceTest final : public InstanceTest
{
public:
    bool anotherInstanceRunning() const override { return another; }
    bool another = false;
};
