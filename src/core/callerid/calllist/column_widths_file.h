// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <array>

// rufmon-table.txt: the widths of the call list's five columns in twips, one
// decimal integer per line, column 0 first.
namespace ColumnWidthsFile {

constexpr std::array<int, 5> DefaultWidths{2355, 1500, 1140, 1065, 1515};
// 32767 pixels, the widest a window can be drawn on any screen.
constexpr int MaxWidth = 32767 * 15;

// current with the widths the file holds; the file counts only when it exists
// and is not empty. A column whose line is missing or does not hold a whole
// number from 0 to MaxWidth (blanks around it allowed) keeps its current width.
std::array<int, 5> LoadColumnWidths(const QString &path, std::array<int, 5> current);

// Replaces the file; false when that failed, in which case the old file stays.
bool SaveColumnWidths(const QString &path, const std::array<int, 5> &widths);

} // namespace ColumnWidthsFile
