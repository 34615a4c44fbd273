// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// A text from outside as it may stand in a line of a file: a CR or LF would
// split the line and a TAB would shift the call log's fields, so each of them
// becomes "?".
QString fileLineSafe(const QString &text);
