// SPDX-License-Identifier: GPL-3.0-or-later
// Any fernpult.ini: reading gives a known value for every setting, reports
// every value it did not use and every section or key named twice, each once,
// and never changes the file; a file that is no UTF-8 text is reported alone
// and gives the defaults. The store the program starts with reads the same.
// Writing back either fails and leaves the file as it was (QSettings will not
// rewrite a file it cannot parse, nor the program one that is no UTF-8 text)
// or gives a file that reads the same.

#include "core/box/equipment_settings_file.h"
#include "core/box/equipment_settings_store.h"
#include "fuzz_support.h"

#include <QFile>

#include <algorithm>

using namespace Qt::StringLiterals;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using BadValue = EquipmentSettingsFile::BadValue;
    const QByteArray input = FuzzSupport::rawBytes(data, size);
    const QString path = FuzzSupport::writeFile(u"fernpult.ini"_s, input);
    const EquipmentSettingsFile::Read read = EquipmentSettingsFile::read(path);
    const EquipmentSettings &settings = read.settings;
    if (!settings.address.isEmpty() && settings.callSource != EquipmentSettings::CallSource::Capi)
        FUZZ_CHECK(SourceAddress::parse(settings.address, settings.callSource).has_value());

    const bool notText = std::any_of(read.badValues.cbegin(), read.badValues.cend(),
                                     [](const BadValue &bad) { return bad.kind == BadValue::Kind::NotUtf8Text; });
    if (input.contains('\0'))
        FUZZ_CHECK(notText);
    if (notText) {
        FUZZ_CHECK(read.badValues.size() == 1);
        FUZZ_CHECK(settings == EquipmentSettings{});
    }
    for (qsizetype i = 0; i < read.badValues.size(); ++i) {
        for (qsizetype j = i + 1; j < read.badValues.size(); ++j)
            FUZZ_CHECK(read.badValues[i].kind != read.badValues[j].kind ||
                       read.badValues[i].key != read.badValues[j].key);
    }
    if (!read.badValues.isEmpty())
        FUZZ_CHECK(EquipmentSettingsFile::badValuesText(u"fernpult.ini"_s, read.badValues).contains(u"fernpult.ini"_s));

    EquipmentSettingsStore store(path);
    FUZZ_CHECK(store.load() == read.badValues);
    FUZZ_CHECK(store.settings() == settings);

    const auto contents = [&path] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
    };
    FUZZ_CHECK(contents() == input);

    if (!EquipmentSettingsFile::write(path, settings)) {
        FUZZ_CHECK(contents() == input);
        return 0;
    }
    FUZZ_CHECK(!notText);
    const EquipmentSettingsFile::Read again = EquipmentSettingsFile::read(path);
    FUZZ_CHECK(again.settings == settings);
    return 0;
}
