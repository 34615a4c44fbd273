// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// What a one-line field holds as it goes into a file: a pasted line break
// would split the value over two lines of the file and shift every value
// after it, so CR and LF are dropped.
inline QString singleLine(QString text)
{
    text.remove(u'\r');
    text.remove(u'\n');
    return text;
}
