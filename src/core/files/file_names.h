// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

// The name of every file the program reads or writes in its program directory.
namespace FileNames {

// Program settings, written by the configuration dialog.
inline const QString Config = QStringLiteral("config.ini");

// Where calls come from and what kind of web interface each box has.
inline const QString Equipment = QStringLiteral("fernpult.ini");

// The caller display: its settings, phone book, call list column widths and call log.
inline const QString CallerSettings = QStringLiteral("rufmon.ini");
inline const QString PhoneBook = QStringLiteral("rufmon-nrl.txt");
inline const QString ColumnWidths = QStringLiteral("rufmon-table.txt");
inline const QString CallLog = QStringLiteral("rufmon.log");

// What the last incoming call looked like.
inline const QString Debug = QStringLiteral("debug.txt");
inline const QString Debug2 = QStringLiteral("debug2.txt");

// The number tables: country calling codes, the German area codes by their
// second digit (d01.txt ... d09.txt) and the Austrian ones.
inline const QString Countries = QStringLiteral("countries.txt");
inline const QString AustrianAreas = QStringLiteral("oe.txt");
inline QString germanAreas(QChar secondDigit)
{
    return QStringLiteral("d0") + secondDigit + QStringLiteral(".txt");
}
// Every number table, shipped with the program and only ever read.
inline QStringList numberTables()
{
    QStringList names{Countries};
    for (char16_t digit = u'1'; digit <= u'9'; ++digit)
        names.append(germanAreas(QChar(digit)));
    names.append(AustrianAreas);
    return names;
}

} // namespace FileNames
