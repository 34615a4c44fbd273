// SPDX-License-Identifier: GPL-3.0-or-later
// Any rufmon.ini: every check box reads as 0 or 1, every text is the line's
// text cut to its limit, and the settings written back read again as the same
// settings.

#include "core/callerid/handling/caller_settings_file.h"
#include "core/files/text_file.h"
#include "fuzz_support.h"

using namespace Qt::StringLiterals;

namespace {

// Gives the text as it should read back: at or under the limit it is unchanged, and above it it
// becomes limit - 1 characters plus an ellipsis, so exactly limit characters in all. With limit 3,
// "abcd" becomes "ab…".
QString cutTo(const QString &text, qsizetype limit)
{
    return text.size() <= limit ? text : text.first(limit - 1) + QChar(0x2026);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using CallerSettingsFile::NumberLimit;
    using CallerSettingsFile::TextLimit;
    // The first box's address comes from the caller rather than from the file, so it must come
    // back unchanged.
    const QString boxip = u"192.168.178.20"_s;
    const QByteArray input = FuzzSupport::rawBytes(data, size);
    const QString path = FuzzSupport::writeFile(u"rufmon.ini"_s, input);
    const QStringList lines = TextFile::splitLines(input);

    const std::optional<CallerSettings> read = CallerSettingsFile::ReadCallerSettings(path, boxip);
    FUZZ_CHECK(read.has_value());
    const CallerSettings &settings = *read;
    FUZZ_CHECK(settings.dboxip == boxip);
    // lines.value gives an empty string past the end, so a short file expects empty texts.
    FUZZ_CHECK(settings.dboxip2 == cutTo(lines.value(1), TextLimit));
    FUZZ_CHECK(settings.msgstyle.size() <= 1 && settings.msgstyle != u" "_s);
    for (const int value :
         {settings.prgpop, settings.showmsg2box, settings.showunknown, settings.showdate, settings.showtime})
        FUZZ_CHECK(value == 0 || value == 1);
    for (int k = 0; k < 10; ++k) {
        const CallerSettings::MsnRow &row = settings.msnRows[k];
        const QString line = lines.value(10 + k);
        const qsizetype blank = line.indexOf(u' ');
        FUZZ_CHECK(row.msn == cutTo(blank < 0 ? line : line.first(blank), NumberLimit));
        FUZZ_CHECK(row.label == (blank < 0 ? QString() : cutTo(line.sliced(blank + 1), TextLimit)));
        FUZZ_CHECK(row.toBox1 == 0 || row.toBox1 == 1);
        FUZZ_CHECK(row.toBox2 == 0 || row.toBox2 == 1);
    }

    const QString savedPath = FuzzSupport::pathOf(u"rufmon-saved.ini"_s);
    // The written file must read back to equal settings, already cut values included.
    FUZZ_CHECK(CallerSettingsFile::WriteCallerSettings(savedPath, settings));
    const std::optional<CallerSettings> again = CallerSettingsFile::ReadCallerSettings(savedPath, boxip);
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(*again == settings);
    return 0;
}
