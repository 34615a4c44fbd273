// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What one thread hands to another through Qt's event queue (a queued
// signal's arguments) is ordered by a lock inside Qt that ThreadSanitizer
// does not see, since Qt is not built with it. The hand-over is announced to
// it here: what the sending thread did before handOver(token) happens before
// what the receiving thread does after takeOver(token). Without
// ThreadSanitizer both are nothing.
#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

namespace ThreadHandOver {

inline void handOver([[maybe_unused]] const void *token)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_release(const_cast<void *>(token));
#endif
}

inline void takeOver([[maybe_unused]] const void *token)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_acquire(const_cast<void *>(token));
#endif
}

} // namespace ThreadHandOver
