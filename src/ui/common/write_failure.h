// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/files/text_file.h"

#include <QString>

// A message about a file that could not be saved, followed by the system's
// reason ("Auf dem Gerät ist kein Speicherplatz mehr verfügbar"), so that the
// user knows what to mend.
inline QString withWriteReason(const QString &message)
{
    const QString reason = TextFile::lastWriteError();
    return reason.isEmpty() ? message : message + QStringLiteral("\n\nGrund: ") + reason;
}
