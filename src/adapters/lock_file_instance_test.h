#pragma once

#include "core/platform/instance_test.h"

#include <QLockFile>

// One lock per program directory and user: a second copy of the same
// installation finds it taken.
class LockFileInstanceTest final : public InstanceTest
{
public:
    explicit LockFileInstanceTest(const QString &programDirectory);
    bool anotherInstanceRunning() const override { return m_another; }

private:
    QLockFile m_lock;
    bool m_another = false;
};
