// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/box/equipment_settings.h"
#include "core/box/equipment_settings_file.h"

#include <QObject>
#include <QString>

// The equipment settings of the running program, shared by every window that
// talks to a box or a call source: read from fernpult.ini once at start,
// changed only through save(), which writes the file first.
class EquipmentSettingsStore final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EquipmentSettingsStore)

public:
    explicit EquipmentSettingsStore(QString path, QObject *parent = nullptr);

    // Reads the file; the values it could not use, for the user to hear about.
    QList<EquipmentSettingsFile::BadValue> load();
    const EquipmentSettings &settings() const { return m_settings; }
    EquipmentSettings::BoxType boxType(int box) const { return box == 2 ? m_settings.box2 : m_settings.box1; }

    // Writes the file and takes the settings into force; false, with nothing
    // changed, when the file could not be written. Writes nothing when the
    // settings are the ones in force, so that a user who never chose other
    // equipment never gets the file.
    bool save(const EquipmentSettings &settings);

signals:
    void changed(const EquipmentSettings &settings);

private:
    QString m_path;
    EquipmentSettings m_settings;
};
