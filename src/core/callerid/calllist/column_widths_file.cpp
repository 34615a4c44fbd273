// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/callerid/calllist/column_widths_file.h"

#include "core/files/file_exists.h"
#include "core/files/text_file.h"

#include <QStringList>

namespace ColumnWidthsFile {

std::array<int, 5> LoadColumnWidths(const QString &path, std::array<int, 5> current)
{
    // A missing or unreadable file leaves every width as passed in.
    if (!FileExists(path))
        return current;
    const std::optional<QStringList> lines = TextFile::readLines(path);
    if (!lines)
        return current;
    // Lines past the fifth are ignored, and columns without a line keep their width.
    const qsizetype count = qMin<qsizetype>(lines->size(), qsizetype(current.size()));
    for (qsizetype column = 0; column < count; ++column) {
        bool ok = false;
        // " 1500 " gives 1500, while "15.0", "-3" or "abc" leave the current width.
        const int width = lines->at(column).trimmed().toInt(&ok, 10);
        if (ok && width >= 0 && width <= MaxWidth)
            current[column] = width;
    }
    return current;
}

// Written in the same order LoadColumnWidths reads: one decimal number per line, column 0 first.
bool SaveColumnWidths(const QString &path, const std::array<int, 5> &widths)
{
    QStringList lines;
    for (int width : widths)
        lines << QString::number(width);
    return TextFile::writeLines(path, lines);
}

} // namespace ColumnWidthsFile
