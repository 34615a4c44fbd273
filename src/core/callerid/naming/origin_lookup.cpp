#include "core/callerid/naming/origin_lookup.h"

#include "core/files/file_exists.h"
#include "core/files/file_names.h"
#include "core/files/text_file.h"

using namespace Qt::StringLiterals;

namespace OriginLookup {

namespace {

QString firstMatch(const QString &path, QStringView number)
{
    const std::optional<QStringList> lines = TextFile::readLines(path);
    if (!lines)
        return {};
    for (const QString &line : *lines) {
        const qsizetype separator = line.indexOf(u';');
        if (separator < 0)
            continue;
        if (number.startsWith(QStringView(line).first(separator)))
            return line.sliced(separator + 1);
    }
    return {};
}

} // namespace

QString country(const ProgramDirectory &directory, const QString &callernr)
{
    if (callernr.size() <= 4 || !callernr.startsWith(u"00"_s))
        return {};
    const QString table = directory.file(FileNames::Countries);
    if (!FileExists(table))
        return {};
    return firstMatch(table, QStringView(callernr).sliced(2));
}

QString area(const ProgramDirectory &directory, const QString &callernr, CallerCountry country)
{
    if (country == CallerCountry::Andere)
        return {};
    if (callernr.size() < 2 || callernr[0] != u'0' || callernr[1] < u'1' || callernr[1] > u'9')
        return {};
    const QString table = country == CallerCountry::Oesterreich ? directory.file(FileNames::AustrianAreas)
                                                                : directory.file(FileNames::germanAreas(callernr[1]));
    if (!FileExists(table))
        return {};
    return firstMatch(table, callernr);
}

} // namespace OriginLookup
