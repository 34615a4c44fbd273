#pragma once

#include <QString>

#include <array>

// rufmon-table.txt: the widths of the call list's five columns in twips, one
// decimal integer per line, column 0 first.
namespace ColumnWidthsFile {

constexpr std::array<int, 5> DefaultWidths{2355, 1500, 1140, 1065, 1515};

// current with the widths the file holds; the file counts only when it exists
// and is not empty. A column whose line is missing or does not hold a whole
// number of 0 or more (blanks around it allowed) keeps its current width.
std::array<int, 5> LoadColumnWidths(const QString &path, std::array<int, 5> current);

// Replaces the file; false when that failed, in which case the old file stays.
bool SaveColumnWidths(const QString &path, const std::array<int, 5> &widths);

} // namespace ColumnWidthsFile
