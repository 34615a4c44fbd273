// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QPair>
#include <QStringList>

// The 40 lines of a rufmon.ini: the first ten as given, then the ten MSN rows
// (rows not given are empty) and their report targets, box 1 and box 2 (rows
// not given report nowhere).
inline QStringList callerSettingsLines(const QStringList &firstTen, const QStringList &msnRows,
                                       const QList<QPair<int, int>> &targets)
{
    QStringList lines = firstTen;
    for (int k = 0; k < 10; ++k)
        lines << (k < msnRows.size() ? msnRows[k] : QStringLiteral(" "));
    for (int k = 0; k < 10; ++k) {
        const QPair<int, int> target = k < targets.size() ? targets[k] : QPair<int, int>(0, 0);
        lines << QString::number(target.first) << QString::number(target.second);
    }
    return lines;
}
