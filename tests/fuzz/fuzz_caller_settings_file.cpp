// Any rufmon.ini: every check box reads as 0 or 1, and the settings written
// back read again as the same settings.

#include "core/callerid/caller_settings_file.h"
#include "fuzz_support.h"

using namespace Qt::StringLiterals;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString boxip = u"192.168.178.20"_s;
    const QString path = FuzzSupport::writeFile(u"rufmon.ini"_s, FuzzSupport::rawBytes(data, size));

    const std::optional<CallerSettings> read = CallerSettingsFile::ReadCallerSettings(path, boxip);
    FUZZ_CHECK(read.has_value());
    const CallerSettings &settings = *read;
    FUZZ_CHECK(settings.dboxip == boxip);
    FUZZ_CHECK(settings.msgstyle.size() <= 1 && settings.msgstyle != u" "_s);
    for (const int value :
         {settings.prgpop, settings.showmsg2box, settings.showunknown, settings.showdate, settings.showtime})
        FUZZ_CHECK(value == 0 || value == 1);
    for (int k = 0; k < 10; ++k) {
        FUZZ_CHECK(!settings.msnRows[k].msn.contains(u' '));
        FUZZ_CHECK(settings.msnRows[k].toBox1 == 0 || settings.msnRows[k].toBox1 == 1);
        FUZZ_CHECK(settings.msnRows[k].toBox2 == 0 || settings.msnRows[k].toBox2 == 1);
    }

    const QString savedPath = FuzzSupport::pathOf(u"rufmon-saved.ini"_s);
    FUZZ_CHECK(CallerSettingsFile::WriteCallerSettings(savedPath, settings));
    const std::optional<CallerSettings> again = CallerSettingsFile::ReadCallerSettings(savedPath, boxip);
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(*again == settings);
    return 0;
}
