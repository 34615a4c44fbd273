// Any fernpult.ini: reading gives a known value for every setting, reports
// every value it did not use, and never changes the file. Writing back either
// fails and leaves the file as it was (QSettings will not rewrite a file it
// cannot parse) or gives a file that reads the same.

#include "core/box/equipment_settings_file.h"
#include "fuzz_support.h"

#include <QFile>

using namespace Qt::StringLiterals;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = FuzzSupport::rawBytes(data, size);
    const QString path = FuzzSupport::writeFile(u"fernpult.ini"_s, input);
    const EquipmentSettingsFile::Read read = EquipmentSettingsFile::read(path);
    const EquipmentSettings &settings = read.settings;
    if (!settings.address.isEmpty() && settings.callSource != EquipmentSettings::CallSource::Capi)
        FUZZ_CHECK(SourceAddress::parse(settings.address, settings.callSource).has_value());
    const auto contents = [&path] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
    };
    FUZZ_CHECK(contents() == input);

    if (!EquipmentSettingsFile::write(path, settings)) {
        FUZZ_CHECK(contents() == input);
        return 0;
    }
    const EquipmentSettingsFile::Read again = EquipmentSettingsFile::read(path);
    FUZZ_CHECK(again.settings == settings);
    return 0;
}
