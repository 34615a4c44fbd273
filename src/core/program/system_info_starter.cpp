// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/program/system_info_starter.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace SystemInfoStarter {

bool GetKeyValue(const Registry &registry, Registry::Root KeyRoot, const QString &KeyName, const QString &SubKeyRef,
                 QString &KeyVal)
{
    const std::optional<QString> value = registry.readText(KeyRoot, KeyName, SubKeyRef);
    // On any failure KeyVal is cleared, so a caller never keeps text left over from an earlier
    // call through the same variable.
    if (!value) {
        KeyVal.clear();
        return false;
    }
    KeyVal = *value;
    // A stored text may carry its terminating zero.
    if (KeyVal.endsWith(QChar(0)))
        KeyVal.chop(1);
    return true;
}

bool StartSysInfo(const Registry &registry, ProgramStarter &programStarter)
{
    QString path;
    // The first value names the program itself and is started as it stands, without checking that
    // the file exists. Its start result is the answer, and the second value is not tried when that
    // start fails.
    if (GetKeyValue(registry, Registry::Root::LocalMachine, u"SOFTWARE\\Microsoft\\Shared Tools\\MSINFO"_s, u"PATH"_s,
                    path))
        return programStarter.start(path, ProgramStarter::ShowHint::NormalWithFocus, false);

    if (GetKeyValue(registry, Registry::Root::LocalMachine, u"SOFTWARE\\Microsoft\\Shared Tools Location"_s,
                    u"MSINFO"_s, path)) {
        // The second value names a folder. The program file name is appended with the platform
        // separator, and the program is only started when that file exists.
        const QString program = path + QDir::separator() + u"MSINFO32.EXE"_s;
        if (QFileInfo(program).isFile())
            return programStarter.start(program, ProgramStarter::ShowHint::NormalWithFocus, false);
    }
    return false;
}

} // namespace SystemInfoStarter
