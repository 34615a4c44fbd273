// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstring>

// The C library's text for an error number, as a failure the program
// reports should carry it; asked through the thread-safe form.
inline QString systemReason(int error)
{
    char buffer[256] = {};
    // GNU's strerror_r gives its text, which need not be the buffer.
    const char *text = strerror_r(error, buffer, sizeof buffer);
    return QString::fromLocal8Bit(text);
}
