// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// True when the file's length can be read and is greater than 0: a missing and
// an empty file both count as absent.
bool FileExists(const QString &FullPathAndFile);
