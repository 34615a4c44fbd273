// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/box/equipment_settings.h"

#include <QList>
#include <QString>

// fernpult.ini: UTF-8, INI sections and keys. Missing keys keep their
// defaults; a value the program does not know is reported with its key and
// falls back to the default, and the file is left as the user wrote it. So
// is a file that is no UTF-8 text (binary, UTF-16, another code page), which
// QSettings would read as garbage, and a section or key written twice, which
// QSettings merges without a word.
namespace EquipmentSettingsFile {

// One thing the user should hear about the file.
struct BadValue
{
    enum class Kind {
        UnknownValue,    // key "Section/Key", its value as written, usedInstead the value used ("" for none)
        NotUtf8Text,     // the whole file, which is not read: the defaults are used
        RepeatedSection, // key the section's name as QSettings reads it
        RepeatedKey,     // key "Section/Key", value the last one, which is used
    };

    QString key;
    QString value;
    QString usedInstead;
    Kind kind = Kind::UnknownValue;

    friend bool operator==(const BadValue &, const BadValue &) = default;
};

struct Read
{
    EquipmentSettings settings;
    QList<BadValue> badValues;
};

Read read(const QString &path);
// Writes every key; keys of the file the program does not know stay. False,
// with the file untouched, when it could not be written, holds lines that
// are not INI or is no UTF-8 text.
bool write(const QString &path, const EquipmentSettings &settings);

// The German text that tells the user about the values that were not used,
// each named once.
QString badValuesText(const QString &fileName, const QList<BadValue> &badValues);

QString name(EquipmentSettings::CallSource source);
QString name(EquipmentSettings::BoxType type);
QString name(EquipmentSettings::PcNotice notice);

} // namespace EquipmentSettingsFile
