// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/callerid/handling/caller_settings.h"

#include <QString>

#include <optional>

// rufmon.ini: 40 lines, the meaning of each given by its position.
//
//  1      box 1's address (written only: the program settings hold it)
//  2      box 2's address
//  3      msgstyle, one character
//  4      country: "d", "o" or "a"
//  5      kind of box message: "p" or "m"
//  6-10   prgpop, showmsg2box, showunknown, showdate, showtime
// 11-20   MSN row k: the MSN, one blank, its label
// 21-40   tobox1(0), tobox1(1), tobox2(0), ... tobox10(1)
namespace CallerSettingsFile {

// The longest texts read: box 2's address and an MSN's label (TextLimit), an
// MSN and the numbers of lines 21-40 (NumberLimit). A longer value is cut to
// its first limit - 1 characters and "…"; a number so cut is no number.
inline constexpr qsizetype TextLimit = 200;
inline constexpr qsizetype NumberLimit = 40;

// Nothing when the file cannot be read. Lines missing at the end of a short
// file read as empty lines, so their values are 0 or empty. Every check box
// value is kept as 0 or 1: a number of 1 or more ticks the box; 0, a negative
// number and anything that is not a number leave it clear.
std::optional<CallerSettings> ReadCallerSettings(const QString &path, const QString &boxip);

// Writes all 40 lines; false when the file could not be replaced, in which
// case the old file stays as it was.
bool WriteCallerSettings(const QString &path, const CallerSettings &settings);

} // namespace CallerSettingsFile
