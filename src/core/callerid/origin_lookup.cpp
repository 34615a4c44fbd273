/*
 * Looks up where a caller's number comes from in semicolon-separated text tables in the program
 * directory: country takes an international number beginning with "00", area a national one
 * beginning with "0" and a digit from 1 to 9. Both pick a table, read it whole and return the text
 * after the first ";" of the first line whose part before that ";" begins the number. A table that
 * is missing, empty or unreadable gives an empty string.
 */
#include "core/callerid/origin_lookup.h"

#include "core/files/text_file.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

// A directory or a file of zero bytes counts as missing.
bool FileExists(const QString &FullPathAndFile)
{
    const QFileInfo info(FullPathAndFile);
    return info.isFile() && info.size() > 0;
}

namespace OriginLookup {

namespace {

QString firstMatch(const QString &path, QStringView number)
{
    // The table is read again on every call; nothing is kept between calls.
    const std::optional<QStringList> lines = TextFile::readLines(path);
    if (!lines)
        return {};
    // File order decides: with "49;A" before "491;B", the number "4917" gets A, so a longer code
    // wins only if it stands earlier. A line with nothing before its ";" matches every number.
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
    // At least five characters: "00491" passes, "0049" does not.
    if (callernr.size() <= 4 || !callernr.startsWith(u"00"_s))
        return {};
    const QString table = directory.file(u"countries.txt"_s);
    if (!FileExists(table))
        return {};
    // The "00" is dropped, so the table's codes are written without it: "0049301" is looked up as
    // "49301".
    return firstMatch(table, QStringView(callernr).sliced(2));
}

QString area(const ProgramDirectory &directory, const QString &callernr, CallerSettings::Country country)
{
    if (country == CallerSettings::Country::Andere)
        return {};
    // An international number ("00…") is excluded here because its second character must be 1 to
    // 9.
    if (callernr.size() < 2 || callernr[0] != u'0' || callernr[1] < u'1' || callernr[1] > u'9')
        return {};
    // For Oesterreich one table serves all; otherwise the first two characters pick it, e.g.
    // "0301234" reads "d03.txt", and the whole number, its leading 0 included, is matched.
    const QString table = country == CallerSettings::Country::Oesterreich
                              ? directory.file(u"oe.txt"_s)
                              : directory.file(u"d"_s + callernr.left(2) + u".txt"_s);
    if (!FileExists(table))
        return {};
    return firstMatch(table, callernr);
}

} // namespace OriginLookup
