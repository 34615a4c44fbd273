/*
 * Reads and writes the caller display's settings as a text of 40 lines: 1 the box address, 2 the
 * second box, 3 the message style, 4 the country letter, 5 popup or message, 6 to 10 the check
 * boxes, 11 to 20 the MSN rows, 21 to 40 two report targets per row. Reading pads a short file
 * with empty lines, so each missing value falls to its default; writing gives all 40 lines in the
 * same order.
 */
#include "core/callerid/caller_settings_file.h"

#include "core/files/text_file.h"

using namespace Qt::StringLiterals;

namespace CallerSettingsFile {

namespace {

constexpr int LineCount = 40;

QChar firstCharacter(const QString &line)
{
    return line.isEmpty() ? QChar() : line.front();
}

QString trimBlanks(const QString &line)
{
    qsizetype begin = 0;
    qsizetype end = line.size();
    while (begin < end && line[begin] == u' ')
        ++begin;
    while (end > begin && line[end - 1] == u' ')
        --end;
    return line.sliced(begin, end - begin);
}

int tick(qlonglong value)
{
    return value >= 1 ? 1 : 0;
}

// Lines 6 to 10 hold their value in the first character alone.
int tickFromFirstDigit(const QString &line)
{
    const QChar c = firstCharacter(line);
    // Only the first character counts: "7" gives 1, "0" or "x" gives 0, and "10" reads as 1.
    if (c < u'0' || c > u'9')
        return 0;
    return tick(c.unicode() - u'0');
}

// Lines 21 to 40 hold a whole integer, with blanks allowed around it.
int tickFromInteger(const QString &line)
{
    bool ok = false;
    // "  2 " gives 1, "-3" gives 0, and "1a" fails to parse and gives 0.
    const qlonglong value = trimBlanks(line).toLongLong(&ok, 10);
    return ok ? tick(value) : 0;
}

QString tickText(int value)
{
    return CallerSettings::ticked(value) ? u"1"_s : u"0"_s;
}

} // namespace

std::optional<CallerSettings> ReadCallerSettings(const QString &path, const QString &boxip)
{
    std::optional<QStringList> read = TextFile::readLines(path);
    if (!read)
        return std::nullopt;
    QStringList lines = std::move(*read);
    // Padding makes every line(n) below valid for n from 1 to 40.
    while (lines.size() < LineCount)
        lines.append(QString());
    // Line numbers are 1-based, as in the file.
    const auto line = [&lines](int number) -> const QString & { return lines[number - 1]; };

    CallerSettings settings;
    settings.dboxip = boxip;
    settings.dboxip2 = line(2);
    // Only the first character after leading blanks is kept: " xy" gives "x".
    settings.msgstyle = trimBlanks(line(3)).left(1);

    // The country letters are case-sensitive: "O" falls to Deutschland.
    const QChar country = firstCharacter(line(4));
    if (country == u'o')
        settings.country = CallerSettings::Country::Oesterreich;
    else if (country == u'a')
        settings.country = CallerSettings::Country::Andere;
    else
        settings.country = CallerSettings::Country::Deutschland;

    settings.messageSelected = firstCharacter(line(5)) == u'm';

    settings.prgpop = tickFromFirstDigit(line(6));
    settings.showmsg2box = tickFromFirstDigit(line(7));
    settings.showunknown = tickFromFirstDigit(line(8));
    settings.showdate = tickFromFirstDigit(line(9));
    settings.showtime = tickFromFirstDigit(line(10));

    for (int k = 0; k < 10; ++k) {
        CallerSettings::MsnRow &row = settings.msnRows[k];
        const QString &text = line(11 + k);
        // The first blank splits the MSN from its label: "123 Büro Nord" gives "123" and "Büro
        // Nord"; with no blank, the label stays empty.
        const qsizetype blank = text.indexOf(u' ');
        if (blank < 0) {
            row.msn = text;
        } else {
            row.msn = text.left(blank);
            row.label = text.sliced(blank + 1);
        }
        row.toBox1 = tickFromInteger(line(21 + 2 * k));
        row.toBox2 = tickFromInteger(line(22 + 2 * k));
    }
    return settings;
}

bool WriteCallerSettings(const QString &path, const CallerSettings &settings)
{
    QStringList lines;
    lines.reserve(LineCount);
    lines << settings.dboxip << settings.dboxip2 << settings.msgstyle;
    if (settings.country == CallerSettings::Country::Oesterreich)
        lines << u"o"_s;
    else if (settings.country == CallerSettings::Country::Andere)
        lines << u"a"_s;
    else
        lines << u"d"_s;
    lines << (settings.messageSelected ? u"m"_s : u"p"_s);
    // Any value of 1 or more is written as "1".
    for (int value :
         {settings.prgpop, settings.showmsg2box, settings.showunknown, settings.showdate, settings.showtime})
        lines << tickText(value);
    for (const CallerSettings::MsnRow &row : settings.msnRows)
        lines << row.msn + u' ' + row.label;
    for (const CallerSettings::MsnRow &row : settings.msnRows)
        lines << tickText(row.toBox1) << tickText(row.toBox2);
    return TextFile::writeLines(path, lines);
}

} // namespace CallerSettingsFile
