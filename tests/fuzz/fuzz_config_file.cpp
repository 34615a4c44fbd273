// SPDX-License-Identifier: GPL-3.0-or-later
// Any config.ini: reading never fails on content, and what the settings
// dialog writes back reads again as the same values.

#include "core/box/config_file.h"
#include "core/files/text_file.h"
#include "fuzz_support.h"

using namespace Qt::StringLiterals;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = FuzzSupport::rawBytes(data, size);
    const QString path = FuzzSupport::writeFile(u"config.ini"_s, bytes);

    const std::optional<ConfigValues> read = ConfigFile::ReadConfigFile(path);
    FUZZ_CHECK(read.has_value());
    const QStringList lines = TextFile::splitLines(bytes);
    FUZZ_CHECK(read->boxip.size() <= qMax<qsizetype>(0, (lines.isEmpty() ? 0 : lines.front().size()) - 2));
    for (const QString *value : {&read->boxip, &read->dreamedit_path, &read->telnet_path, &read->capi_at_start})
        FUZZ_CHECK(!value->contains(u'\r') && !value->contains(u'\n'));

    // Empty paths are written as "no" and the last line says the check box.
    const bool atStart = size > 0 && (data[0] & 1);
    const QString savedPath = FuzzSupport::pathOf(u"config-saved.ini"_s);
    FUZZ_CHECK(ConfigFile::WriteConfigFile(savedPath, *read, atStart));
    const std::optional<ConfigValues> again = ConfigFile::ReadConfigFile(savedPath);
    FUZZ_CHECK(again.has_value());

    ConfigValues expected = *read;
    for (QString *value : {&expected.dreamedit_path, &expected.dreamboxedit_path, &expected.dreamup_path,
                           &expected.dreamuplan_path, &expected.ftp_path, &expected.telnet_path}) {
        if (value->isEmpty())
            *value = u"no"_s;
    }
    expected.capi_at_start = atStart ? u"yes"_s : u"no"_s;
    FUZZ_CHECK(*again == expected);
    FUZZ_CHECK(again->callerDisplayAtStart() == atStart);
    return 0;
}
