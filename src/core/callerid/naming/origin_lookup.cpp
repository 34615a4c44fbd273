// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/callerid/naming/origin_lookup.h"

#include "core/files/file_names.h"

using namespace Qt::StringLiterals;

OriginLookup::OriginLookup(const ProgramDirectory &directory)
    : m_countries(directory.file(FileNames::Countries)), m_austrianAreas(directory.file(FileNames::AustrianAreas))
{
    // There is one table per digit 1 to 9, held at index digit minus 1.
    for (char16_t digit = u'1'; digit <= u'9'; ++digit)
        m_germanAreas[digit - u'1'] =
            std::make_unique<NumberTable>(directory.file(FileNames::germanAreas(QChar(digit))));
}

OriginLookup::~OriginLookup() = default;

QString OriginLookup::country(const QString &callernr)
{
    // The number needs at least five characters, so "00431" passes and "0043" does not; "0043…" is
    // looked up as "43…".
    if (callernr.size() <= 4 || !callernr.startsWith(u"00"_s))
        return {};
    return m_countries.firstMatch(QStringView(callernr).sliced(2));
}

QString OriginLookup::area(const QString &callernr, CallerCountry country)
{
    if (country == CallerCountry::Andere)
        return {};
    // Only a 0 followed by 1 to 9 counts as national.
    if (callernr.size() < 2 || callernr[0] != u'0' || callernr[1] < u'1' || callernr[1] > u'9')
        return {};
    if (country == CallerCountry::Oesterreich)
        return m_austrianAreas.firstMatch(callernr);
    // The second character picks the German table, so "089…" uses index 7; the whole number,
    // leading 0 included, is matched.
    return m_germanAreas[callernr[1].unicode() - u'1']->firstMatch(callernr);
}
