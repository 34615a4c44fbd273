#pragma once

#include "core/callerid/naming/caller_country.h"
#include "core/files/program_directory.h"

#include <QString>

// Where a caller's number comes from, from the tables countries.txt,
// d01.txt ... d09.txt and oe.txt. A table line is a code, ";" and a name; the
// first line in file order whose code begins the number gives the name, kept
// exactly as written after the first ";". A line without ";" holds no entry and
// is passed over.
namespace OriginLookup {

// The country of an international number ("00" and at least three more
// characters), matched from its third character on.
QString country(const ProgramDirectory &directory, const QString &callernr);

// The area of a national number ("0" and a digit 1 to 9) in the table of the
// chosen country; nothing for Andere.
QString area(const ProgramDirectory &directory, const QString &callernr, CallerCountry country);

} // namespace OriginLookup
