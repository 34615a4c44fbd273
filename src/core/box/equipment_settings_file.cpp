// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/box/equipment_settings_file.h"

#include "core/files/text_file.h"
#include "core/logging/log_categories.h"

#include <QFileInfo>
#include <QHash>
#include <QSettings>
#include <QStringDecoder>

using namespace Qt::StringLiterals;

namespace {

using BadValue = EquipmentSettingsFile::BadValue;
using Kind = BadValue::Kind;

const QString SourceKind = u"Anrufquelle/Art"_s;
const QString SourceAddressKey = u"Anrufquelle/Adresse"_s;
const QString Box1Type = u"Box1/Typ"_s;
const QString Box2Type = u"Box2/Typ"_s;
const QString PcNoticeKey = u"Anzeige/AmPC"_s;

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

// A NUL byte is in every UTF-16 text of Latin letters and in most binary
// files; UTF-16 with its byte order mark and the other code pages hold
// sequences that are no UTF-8.
bool isUtf8Text(QByteArrayView bytes)
{
    if (bytes.contains('\0'))
        return false;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(bytes);
    return !decoder.hasError();
}

bool isIniBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

struct IniLine
{
    QByteArrayView text;
    qsizetype equals = -1; // the first "=" outside quotes, from the line's start
};

// The next line from pos as QSettings cuts them: from its first character
// that is no blank to its end, to a ";" outside quotes or to the end of the
// text. A line end inside quotes or right after a backslash does not end
// the line; comment lines are passed over.
std::optional<IniLine> nextIniLine(QByteArrayView data, qsizetype &pos)
{
    const qsizetype size = data.size();
    for (;;) {
        while (pos < size && isIniBlank(data[pos]))
            ++pos;
        if (pos == size)
            return std::nullopt;
        if (data[pos] != ';')
            break;
        while (pos < size && data[pos] != '\n' && data[pos] != '\r')
            ++pos;
    }
    IniLine line;
    const qsizetype start = pos;
    bool inQuotes = false;
    for (; pos < size; ++pos) {
        const char c = data[pos];
        if (c == '\\') {
            // The next character stands for itself; a line end, as CR LF or
            // LF CR too, continues the line.
            if (pos + 1 < size) {
                ++pos;
                const char next = pos + 1 < size ? data[pos + 1] : '\0';
                if ((data[pos] == '\r' && next == '\n') || (data[pos] == '\n' && next == '\r'))
                    ++pos;
            }
        } else if (c == '"') {
            inQuotes = !inQuotes;
        } else if (c == '=') {
            if (!inQuotes && line.equals < 0)
                line.equals = pos - start;
        } else if ((c == '\n' || c == '\r' || c == ';') && !inQuotes) {
            break;
        }
    }
    line.text = data.sliced(start, pos - start);
    return line;
}

// The sections and keys that the text names more than once, each once, in
// the order they first appear. QSettings takes them together without a word,
// the last value of a key winning; its names are case-sensitive here, and
// "[General]" (in any case) is the part before the first section. Escapes
// (%XX) in names are taken as written.
QList<BadValue> repeatedNames(QByteArrayView data)
{
    if (data.startsWith("\xEF\xBB\xBF"))
        data = data.sliced(3);
    QHash<QString, int> sections;
    QHash<QString, int> keys;
    QList<BadValue> repeated;
    QString section;
    qsizetype pos = 0;
    while (const std::optional<IniLine> line = nextIniLine(data, pos)) {
        if (line->text.front() == '[') {
            const qsizetype close = line->text.indexOf(']');
            const QString written =
                QString::fromUtf8((close < 0 ? line->text.sliced(1) : line->text.sliced(1, close - 1)).trimmed());
            if (written.compare(u"general"_s, Qt::CaseInsensitive) == 0)
                section.clear();
            else if (written.compare(u"%general"_s, Qt::CaseInsensitive) == 0)
                section = written.sliced(1);
            else
                section = written;
            if (++sections[section] == 2)
                repeated.append({.key = written, .value = {}, .usedInstead = {}, .kind = Kind::RepeatedSection});
            continue;
        }
        if (line->equals < 0)
            continue;
        QByteArrayView name = line->text.first(line->equals);
        while (!name.isEmpty() && (name.back() == ' ' || name.back() == '\t'))
            name.chop(1);
        if (name.isEmpty())
            continue;
        const QString key = section.isEmpty() ? QString::fromUtf8(name) : section + u'/' + QString::fromUtf8(name);
        if (++keys[key] == 2)
            repeated.append({.key = key, .value = {}, .usedInstead = {}, .kind = Kind::RepeatedKey});
    }
    return repeated;
}

const char *kindText(Kind kind)
{
    switch (kind) {
    case Kind::NotUtf8Text:
        return "is no UTF-8 text, the defaults are used";
    case Kind::RepeatedSection:
        return "repeats the section";
    case Kind::RepeatedKey:
        return "repeats the key";
    case Kind::UnknownValue:
        break;
    }
    return "has an unknown value for";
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

QString EquipmentSettingsFile::name(EquipmentSettings::PcNotice notice)
{
    switch (notice) {
    case EquipmentSettings::PcNotice::Notification:
        return u"benachrichtigung"_s;
    case EquipmentSettings::PcNotice::Both:
        return u"beides"_s;
    case EquipmentSettings::PcNotice::Window:
        break;
    }
    return u"fenster"_s;
}

EquipmentSettingsFile::Read EquipmentSettingsFile::read(const QString &path)
{
    Read result;
    if (!QFileInfo::exists(path))
        return result;
    const std::optional<QByteArray> bytes = TextFile::readBytes(path);
    if (!bytes)
        qCWarning(lcFiles) << "equipment settings" << path << "cannot be read, the defaults are used";
    if (bytes && !isUtf8Text(*bytes)) {
        result.badValues.append({.key = {}, .value = {}, .usedInstead = {}, .kind = Kind::NotUtf8Text});
        qCWarning(lcFiles) << "equipment settings" << path << kindText(Kind::NotUtf8Text);
        return result;
    }
    const QSettings file(path, QSettings::IniFormat);
    using Source = EquipmentSettings::CallSource;
    using Box = EquipmentSettings::BoxType;
    EquipmentSettings &settings = result.settings;
    readEnum(file, SourceKind, {Source::Capi, Source::Fritzbox, Source::Ncid}, settings.callSource, result.badValues);
    readEnum(file, Box1Type, {Box::Enigma1, Box::Enigma2}, settings.box1, result.badValues);
    readEnum(file, Box2Type, {Box::Enigma1, Box::Enigma2}, settings.box2, result.badValues);
    using Notice = EquipmentSettings::PcNotice;
    readEnum(file, PcNoticeKey, {Notice::Window, Notice::Notification, Notice::Both}, settings.pcNotice,
             result.badValues);

    const QString address = valueText(file.value(SourceAddressKey)).trimmed();
    if (address.isEmpty() || settings.callSource == Source::Capi || SourceAddress::parse(address, settings.callSource))
        settings.address = address;
    else
        result.badValues.append({.key = SourceAddressKey, .value = address, .usedInstead = QString()});

    if (bytes) {
        for (BadValue repeated : repeatedNames(*bytes)) {
            if (repeated.kind == Kind::RepeatedKey)
                repeated.value = valueText(file.value(repeated.key));
            result.badValues.append(repeated);
        }
    }
    for (const BadValue &bad : std::as_const(result.badValues))
        qCWarning(lcFiles) << "equipment settings" << path << kindText(bad.kind) << bad.key << bad.value;
    return result;
}

bool EquipmentSettingsFile::write(const QString &path, const EquipmentSettings &settings)
{
    // QSettings would write it anew as UTF-8, and whatever it could not read
    // in it would be lost.
    if (const std::optional<QByteArray> bytes = TextFile::readBytes(path); bytes && !isUtf8Text(*bytes))
        return false;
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
    file.setValue(PcNoticeKey, name(settings.pcNotice));
    file.sync();
    return file.status() == QSettings::NoError;
}

QString EquipmentSettingsFile::badValuesText(const QString &fileName, const QList<BadValue> &badValues)
{
    bool notText = false;
    QStringList unknown;
    QStringList repeated;
    for (const BadValue &bad : badValues) {
        switch (bad.kind) {
        case Kind::UnknownValue: {
            const QString instead = bad.usedInstead.isEmpty() ? u"kein Wert"_s : u"„%1“"_s.arg(bad.usedInstead);
            unknown.append(u"%1 = „%2“: unbekannter Wert, verwendet wird %3."_s.arg(bad.key, bad.value, instead));
            break;
        }
        case Kind::NotUtf8Text:
            notText = true;
            break;
        case Kind::RepeatedSection:
            repeated.append(u"Der Abschnitt [%1] steht mehrmals in der Datei; seine Einträge gelten zusammen, und von "
                            u"einem Schlüssel, der mehrmals darin steht, gilt der letzte Wert."_s.arg(bad.key));
            break;
        case Kind::RepeatedKey:
            repeated.append(u"Der Schlüssel %1 steht mehrmals in der Datei; es gilt der letzte Wert „%2“."_s.arg(
                bad.key, bad.value));
            break;
        }
    }

    QStringList paragraphs;
    if (notText) {
        const EquipmentSettings defaults;
        paragraphs.append(u"Die Datei %1 ist keine Textdatei in UTF-8. Das Programm liest sie nicht und verwendet die "
                          u"Voreinstellungen: Anrufquelle „%2“, Typ von Box 1 und Box 2 „%3“."_s.arg(
                              fileName, name(defaults.callSource), name(defaults.box1)));
    }
    if (!unknown.isEmpty())
        paragraphs.append(
            u"Die Datei %1 enthält Werte, die das Programm nicht kennt:\n\n%2"_s.arg(fileName, unknown.join(u'\n')));
    if (!repeated.isEmpty())
        paragraphs.append(u"Die Datei %1 enthält Angaben mehrmals:\n\n%2"_s.arg(fileName, repeated.join(u'\n')));
    paragraphs.append(u"Die Datei bleibt unverändert."_s);
    return paragraphs.join(u"\n\n"_s);
}
