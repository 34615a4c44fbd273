// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/files/file_exists.h"

#include <QFileInfo>

bool FileExists(const QString &FullPathAndFile)
{
    const QFileInfo info(FullPathAndFile);
    // isFile() rules out a directory of that name, and the size check rules out an empty file.
    return info.isFile() && info.size() > 0;
}
