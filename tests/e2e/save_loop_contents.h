// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>

// What the save loop writes: two large contents that differ all through, and
// log lines that tell whether they are whole.
namespace SaveLoopContents {

inline const QString LogName = QStringLiteral("rufmon.log");

inline QStringList savedFiles()
{
    return {QStringLiteral("config.ini"), QStringLiteral("rufmon.ini"), QStringLiteral("rufmon-nrl.txt"),
            QStringLiteral("rufmon-table.txt")};
}

// About 2 MB, so that a write takes long enough to be killed in the middle.
inline QStringList lines(int which)
{
    QStringList lines;
    for (int i = 0; i < 40000; ++i)
        lines.append(QStringLiteral("%1 %2 Müller-Lüdenscheidt %3").arg(which).arg(i, 6, 10, QChar(u'0')).arg(i * 7));
    return lines;
}

// A call log line of 60 to 156 characters; its two ends name the same id.
inline QString logLine(quint64 id)
{
    return QString::number(id) + u' ' + QString(int(60 + id % 97), u'x') + u'\t' + QStringLiteral("Ende ") +
           QString::number(id);
}

inline bool isWholeLogLine(const QString &line)
{
    static const QRegularExpression shape(QStringLiteral("^(\\d+) x+\\tEnde (\\d+)$"));
    const QRegularExpressionMatch match = shape.match(line);
    return match.hasMatch() && match.captured(1) == match.captured(2) &&
           logLine(match.captured(1).toULongLong()) == line;
}

} // namespace SaveLoopContents
