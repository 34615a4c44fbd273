// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/files/file_line_safe.h"

QString fileLineSafe(const QString &text)
{
    QString safe = text;
    // Each character is replaced in place, one for one, so the text keeps its length.
    for (QChar &c : safe) {
        if (c == u'\r' || c == u'\n' || c == u'\t')
            c = u'?';
    }
    return safe;
}
