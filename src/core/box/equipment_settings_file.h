#pragma once

#include "core/box/equipment_settings.h"

#include <QList>
#include <QString>

// fernpult.ini: UTF-8, INI sections and keys. Missing keys keep their
// defaults; a value the program does not know is reported with its key and
// falls back to the default, and the file is left as the user wrote it.
namespace EquipmentSettingsFile {

struct BadValue
{
    QString key; // "Section/Key"
    QString value;
    QString usedInstead;

    friend bool operator==(const BadValue &, const BadValue &) = default;
};

struct Read
{
    EquipmentSettings settings;
    QList<BadValue> badValues;
};

Read read(const QString &path);
// Writes every key; keys of the file the program does not know stay. False,
// with the file untouched, when it could not be written or holds lines that
// are not INI.
bool write(const QString &path, const EquipmentSettings &settings);

// The German text that tells the user about the values that were not used.
QString badValuesText(const QString &fileName, const QList<BadValue> &badValues);

QString name(EquipmentSettings::CallSource source);
QString name(EquipmentSettings::BoxType type);

} // namespace EquipmentSettingsFile
