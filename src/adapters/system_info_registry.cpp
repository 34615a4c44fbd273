// SPDX-License-Identifier: GPL-3.0-or-later
#include "adapters/system_info_registry.h"

#include <QStandardPaths>

using namespace Qt::StringLiterals;

std::optional<QString> SystemInfoRegistry::readText(Root root, const QString &keyName, const QString &valueName) const
{
    // Any other root, key or value name counts as missing; the names are compared exactly, so case
    // and backslashes must match.
    if (root != Root::LocalMachine || keyName != u"SOFTWARE\\Microsoft\\Shared Tools\\MSINFO" || valueName != u"PATH")
        return std::nullopt;
    // The first program found on the search path wins, in candidatePrograms() order, and its full
    // path is returned; if none is found, the value is missing.
    for (const QString &program : candidatePrograms()) {
        const QString path = QStandardPaths::findExecutable(program);
        if (!path.isEmpty())
            return path;
    }
    return std::nullopt;
}

QStringList SystemInfoRegistry::candidatePrograms()
{
    return {u"hardinfo"_s, u"kinfocenter"_s, u"xfce4-about"_s, u"gnome-system-monitor"_s};
}
