// SPDX-License-Identifier: GPL-3.0-or-later
// Any origin table and any caller number (the input's first line, the table
// after it): the origin found is the rest of the first table line whose code
// begins the number, or empty.

#include "core/callerid/naming/origin_lookup.h"
#include "core/files/text_file.h"
#include "core/files/windows1252.h"
#include "fuzz_support.h"

using namespace Qt::StringLiterals;

namespace {

QString documentedOrigin(const QStringList &lines, QStringView number)
{
    for (const QString &line : lines) {
        const qsizetype separator = line.indexOf(u';');
        if (separator >= 0 && number.startsWith(QStringView(line).first(separator)))
            return line.sliced(separator + 1);
    }
    return {};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = FuzzSupport::rawBytes(data, size);
    const QString callernr = Windows1252::decode(FuzzSupport::firstLine(input));
    const QByteArrayView table = FuzzSupport::afterFirstLine(input);
    const QStringList lines = TextFile::splitLines(table);
    const ProgramDirectory directory(FuzzSupport::directory());

    FuzzSupport::writeFile(u"countries.txt"_s, table);
    const bool international = callernr.size() > 4 && callernr.startsWith(u"00"_s);
    // A lookup of its own for each input: one kept from an earlier input could
    // take a table written again within the same tick of the file clock, with
    // the same size, for unchanged.
    FUZZ_CHECK(OriginLookup(directory).country(callernr) ==
               (international ? documentedOrigin(lines, QStringView(callernr).sliced(2)) : QString()));

    // The national tables: d01.txt to d09.txt by the number's second digit,
    // oe.txt for Austria. Only the table the number asks for exists.
    const bool national = callernr.size() >= 2 && callernr[0] == u'0' && callernr[1] >= u'1' && callernr[1] <= u'9';
    const QString germanTable = national ? u"d"_s + callernr.left(2) + u".txt"_s : u"d01.txt"_s;
    FuzzSupport::writeFile(germanTable, table);
    FuzzSupport::writeFile(u"oe.txt"_s, table);
    const QString expected = national ? documentedOrigin(lines, callernr) : QString();
    OriginLookup lookup(directory);
    FUZZ_CHECK(lookup.area(callernr, CallerCountry::Deutschland) == expected);
    FUZZ_CHECK(lookup.area(callernr, CallerCountry::Oesterreich) == expected);
    FUZZ_CHECK(lookup.area(callernr, CallerCountry::Andere).isEmpty());
    // Asked again, the kept tables answer as the files did.
    FUZZ_CHECK(lookup.area(callernr, CallerCountry::Deutschland) == expected);
    FuzzSupport::removeFile(germanTable);
    return 0;
}
