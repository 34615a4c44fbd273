#include "core/box/equipment_settings_file.h"

#include <QFileInfo>
#include <QSettings>

using namespace Qt::StringLiterals;

namespace {

const QString SourceKind = u"Anrufquelle/Art"_s;
const QString SourceAddressKey = u"Anrufquelle/Adresse"_s;
const QString Box1Type = u"Box1/Typ"_s;
const QString Box2Type = u"Box2/Typ"_s;

// A value as written: a comma makes QSettings read a list, which is never
// a value of ours but should be shown as the user wrote it.
QString valueText(const QVariant &value)
{
    if (value.metaType().id() == QMetaType::QStringList)
        return value.toStringList().join(u", "_s);
    return value.toString();
}

template <typename Enum> std::optional<Enum> parseName(const QString &text, std::initializer_list<Enum> values)
{
    for (Enum value : values) {
        if (text.compare(EquipmentSettingsFile::name(value), Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}

template <typename Enum>
void readEnum(const QSettings &file, const QString &key, std::initializer_list<Enum> values, Enum &target,
              QList<EquipmentSettingsFile::BadValue> &badValues)
{
    if (!file.contains(key))
        return;
    const QString text = valueText(file.value(key));
    if (const std::optional<Enum> value = parseName(text.trimmed(), values))
        target = *value;
    else
        badValues.append({.key = key, .value = text, .usedInstead = EquipmentSettingsFile::name(target)});
}

} // namespace

QString EquipmentSettingsFile::name(EquipmentSettings::CallSource source)
{
    switch (source) {
    case EquipmentSettings::CallSource::Fritzbox:
        return u"fritzbox"_s;
    case EquipmentSettings::CallSource::Ncid:
        return u"ncid"_s;
    case EquipmentSettings::CallSource::Capi:
        break;
    }
    return u"capi"_s;
}

QString EquipmentSettingsFile::name(EquipmentSettings::BoxType type)
{
    return type == EquipmentSettings::BoxType::Enigma2 ? u"enigma2"_s : u"enigma1"_s;
}

EquipmentSettingsFile::Read EquipmentSettingsFile::read(const QString &path)
{
    Read result;
    if (!QFileInfo::exists(path))
        return result;
    const QSettings file(path, QSettings::IniFormat);
    using Source = EquipmentSettings::CallSource;
    using Box = EquipmentSettings::BoxType;
    EquipmentSettings &settings = result.settings;
    readEnum(file, SourceKind, {Source::Capi, Source::Fritzbox, Source::Ncid}, settings.callSource, result.badValues);
    readEnum(file, Box1Type, {Box::Enigma1, Box::Enigma2}, settings.box1, result.badValues);
    readEnum(file, Box2Type, {Box::Enigma1, Box::Enigma2}, settings.box2, result.badValues);

    const QString address = valueText(file.value(SourceAddressKey)).trimmed();
    if (address.isEmpty() || settings.callSource == Source::Capi || SourceAddress::parse(address, settings.callSource))
        settings.address = address;
    else
        result.badValues.append({.key = SourceAddressKey, .value = address, .usedInstead = QString()});
    return result;
}

bool EquipmentSettingsFile::write(const QString &path, const EquipmentSettings &settings)
{
    QSettings file(path, QSettings::IniFormat);
    // QSettings would write a file it could not parse all the same, and drop
    // whatever it did not understand: such a file is the user's to mend. It
    // reads the file at the first question, and only then knows.
    file.childGroups();
    if (file.status() != QSettings::NoError)
        return false;
    file.setValue(SourceKind, name(settings.callSource));
    file.setValue(SourceAddressKey, settings.address);
    file.setValue(Box1Type, name(settings.box1));
    file.setValue(Box2Type, name(settings.box2));
    file.sync();
    return file.status() == QSettings::NoError;
}

QString EquipmentSettingsFile::badValuesText(const QString &fileName, const QList<BadValue> &badValues)
{
    QStringList lines;
    for (const BadValue &bad : badValues) {
        const QString instead = bad.usedInstead.isEmpty() ? u"kein Wert"_s : u"„%1“"_s.arg(bad.usedInstead);
        lines.append(u"%1 = „%2“: unbekannter Wert, verwendet wird %3."_s.arg(bad.key, bad.value, instead));
    }
    return u"Die Datei %1 enthält Werte, die das Programm nicht kennt:\n\n%2\n\nDie Datei bleibt unverändert."_s.arg(
        fileName, lines.join(u'\n'));
}
