// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>

// Numbers as a line or a network source hands them over are outside bytes:
// they go into the call log, the diagnostic files, the call list and the box
// requests. Whatever a source sends, a number that reaches any of them holds
// only what a number can hold; every other character becomes "?", so that a
// control byte, a "%0A" or an "&" never changes a file's lines or a request.
namespace LineNumber {

// A caller's digits: 0 to 9; anything else becomes "?".
QString callerDigits(QStringView digits);

// The number a call is for, or the name of a caller-id server's line that
// stands in for it: letters and digits of ASCII and "*", "#", "-", "_", ".";
// anything else becomes "?".
QString calledNumber(QStringView number);

} // namespace LineNumber
