// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/callerid/naming/caller_country.h"
#include "core/callerid/naming/number_table.h"
#include "core/files/program_directory.h"

#include <QString>

#include <array>
#include <memory>

// Where a caller's number comes from, from the tables countries.txt,
// d01.txt ... d09.txt and oe.txt of the program's folder (see NumberTable for
// what a table holds and which line wins). Each table is read at its first
// use and again only when its file changes.
class OriginLookup final
{
    Q_DISABLE_COPY_MOVE(OriginLookup)

public:
    explicit OriginLookup(const ProgramDirectory &directory);
    ~OriginLookup();

    // The country of an international number ("00" and at least three more
    // characters), matched from its third character on.
    QString country(const QString &callernr);

    // The area of a national number ("0" and a digit 1 to 9) in the table of
    // the chosen country; nothing for Andere.
    QString area(const QString &callernr, CallerCountry country);

private:
    NumberTable m_countries;
    std::array<std::unique_ptr<NumberTable>, 9> m_germanAreas;
    NumberTable m_austrianAreas;
};
