// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/platform/registry.h"

#include <QStringList>

// This platform has no registry of settings. The only value the program reads
// that has a meaning here is where the system information program lives, so
// that value is answered from the programs installed on the search path and
// every other key is missing.
class SystemInfoRegistry final : public Registry
{
public:
    std::optional<QString> readText(Root root, const QString &keyName, const QString &valueName) const override;

    // In order of preference: HardInfo, KDE's and Xfce's system information,
    // GNOME's system monitor.
    static QStringList candidatePrograms();
};
