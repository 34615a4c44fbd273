// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/box/equipment_settings_store.h"

#include <utility>

EquipmentSettingsStore::EquipmentSettingsStore(QString path, QObject *parent) : QObject(parent), m_path(std::move(path))
{}

QList<EquipmentSettingsFile::BadValue> EquipmentSettingsStore::load()
{
    EquipmentSettingsFile::Read read = EquipmentSettingsFile::read(m_path);
    // A first load that finds only defaults matches the defaults already held, so no changed
    // signal goes out.
    const bool differs = read.settings != m_settings;
    m_settings = read.settings;
    if (differs)
        emit changed(m_settings);
    return read.badValues;
}

bool EquipmentSettingsStore::save(const EquipmentSettings &settings)
{
    if (settings == m_settings)
        return true;
    // The file is written first; if that fails, m_settings keeps what is still on disk.
    if (!EquipmentSettingsFile::write(m_path, settings))
        return false;
    m_settings = settings;
    emit changed(m_settings);
    return true;
}
