// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/callerid/handling/caller_settings_file.h"

#include "core/files/cut_text.h"
#include "core/files/text_file.h"
#include "core/files/windows1252.h"
#include "core/logging/log_categories.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace CallerSettingsFile {

namespace {

// A short file is padded to this many lines; lines past it are never read.
constexpr int LineCount = 40;

// Lines 3 to 10 hold their value in one character; a byte below 0x80 is the
// same character in Windows-1252.
char firstByte(QByteArrayView line)
{
    // An empty line gives '\0', which matches no expected letter or digit, so the default applies.
    return line.isEmpty() ? '\0' : line.front();
}

QByteArrayView trimBlanks(QByteArrayView line)
{
    // Only spaces are trimmed; a tab stays part of the value.
    qsizetype begin = 0;
    qsizetype end = line.size();
    while (begin < end && line[begin] == ' ')
        ++begin;
    while (end > begin && line[end - 1] == ' ')
        --end;
    return line.sliced(begin, end - begin);
}

int tick(qlonglong value)
{
    // Collapses any value to 0 or 1: 5 gives 1, while 0 and -3 give 0.
    return value >= 1 ? 1 : 0;
}

// Lines 6 to 10 hold their value in the first character alone.
int tickFromFirstDigit(QByteArrayView line)
{
    const char c = firstByte(line);
    // Only the first byte counts: "12" reads as 1, " 1" as 0 because of its leading blank.
    if (c < '0' || c > '9')
        return 0;
    return tick(c - '0');
}

// The value of line number, decoded and cut to limit.
QString text(const QString &path, int number, QByteArrayView bytes, qsizetype limit)
{
    // The warning does not stop the read: the value is still used, cut to limit.
    if (bytes.size() > limit)
        qCWarning(lcFiles) << "caller settings" << path << ": line" << number << "has a value longer than" << limit
                           << "characters, cut";
    return CutText::decodeWindows1252(bytes, limit);
}

// Lines 21 to 40 hold a whole integer, with blanks allowed around it.
int tickFromInteger(const QString &path, int number, QByteArrayView line)
{
    bool ok = false;
    // "  2  " gives 2 and so a tick; "1.0" or a cut value ending in "…" is no number and leaves
    // the box clear.
    const qlonglong value = text(path, number, trimBlanks(line), NumberLimit).toLongLong(&ok, 10);
    return ok ? tick(value) : 0;
}

QString tickText(int value)
{
    // Any value of 1 or more is written as "1".
    return CallerSettings::ticked(value) ? u"1"_s : u"0"_s;
}

} // namespace

std::optional<CallerSettings> ReadCallerSettings(const QString &path, const QString &boxip)
{
    const std::optional<QByteArray> bytes = TextFile::readBytes(path);
    if (!bytes)
        return std::nullopt;
    // Only what a line's value needs of it is decoded, so a line of megabytes
    // costs no more than a short one.
    QList<QByteArrayView> lines = TextFile::splitLineViews(*bytes);
    // After the padding, line(n) can be asked for any n from 1 to 40.
    while (lines.size() < LineCount)
        lines.append(QByteArrayView());
    const auto line = [&lines](int number) { return lines[number - 1]; };

    CallerSettings settings;
    settings.dboxip = boxip;
    settings.dboxip2 = text(path, 2, line(2), TextLimit);
    const QByteArrayView style = trimBlanks(line(3));
    // Keeps at most the first non-blank character; a blank or empty line gives an empty style.
    settings.msgstyle = Windows1252::decode(style.first(std::min<qsizetype>(style.size(), 1)));

    const char country = firstByte(line(4));
    // Anything but "o" or "a", including "d", a capital letter or an empty line, gives
    // Deutschland.
    if (country == 'o')
        settings.country = CallerSettings::Country::Oesterreich;
    else if (country == 'a')
        settings.country = CallerSettings::Country::Andere;
    else
        settings.country = CallerSettings::Country::Deutschland;

    // Only a leading "m" selects the message box; "p" or anything else means the popup.
    settings.messageSelected = firstByte(line(5)) == 'm';

    settings.prgpop = tickFromFirstDigit(line(6));
    settings.showmsg2box = tickFromFirstDigit(line(7));
    settings.showunknown = tickFromFirstDigit(line(8));
    settings.showdate = tickFromFirstDigit(line(9));
    settings.showtime = tickFromFirstDigit(line(10));

    for (int k = 0; k < 10; ++k) {
        CallerSettings::MsnRow &row = settings.msnRows[k];
        const int number = 11 + k;
        const QByteArrayView rowBytes = line(number);
        // Split at the first blank: "0301234 Büro Nord" gives MSN "0301234" and label "Büro Nord";
        // with no blank the whole line is the MSN.
        const qsizetype blank = rowBytes.indexOf(' ');
        if (blank < 0) {
            row.msn = text(path, number, rowBytes, NumberLimit);
        } else {
            row.msn = text(path, number, rowBytes.first(blank), NumberLimit);
            row.label = text(path, number, rowBytes.sliced(blank + 1), TextLimit);
        }
        row.toBox1 = tickFromInteger(path, 21 + 2 * k, line(21 + 2 * k));
        row.toBox2 = tickFromInteger(path, 22 + 2 * k, line(22 + 2 * k));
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
    for (int value :
         {settings.prgpop, settings.showmsg2box, settings.showunknown, settings.showdate, settings.showtime})
        lines << tickText(value);
    for (const CallerSettings::MsnRow &row : settings.msnRows)
        lines << row.msn + u' ' + row.label;
    // Per row, box 1's tick comes before box 2's, the order ReadCallerSettings expects.
    for (const CallerSettings::MsnRow &row : settings.msnRows)
        lines << tickText(row.toBox1) << tickText(row.toBox2);
    return TextFile::writeLines(path, lines);
}

} // namespace CallerSettingsFile
