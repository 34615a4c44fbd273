#include "core/program/startup.h"

#include "core/files/text_file.h"
#include "core/program/maker_info.h"

using namespace Qt::StringLiterals;

namespace Startup {

QStringList requiredFiles()
{
    return {u"countries.txt"_s, u"d01.txt"_s, u"d02.txt"_s, u"d03.txt"_s, u"d04.txt"_s,    u"d05.txt"_s,
            u"d06.txt"_s,       u"d07.txt"_s, u"d08.txt"_s, u"d09.txt"_s, u"rufmon.ini"_s, u"oe.txt"_s};
}

std::optional<QString> firstMissingFile(const ProgramDirectory &directory)
{
    for (const QString &name : requiredFiles()) {
        if (!directory.hasFile(name))
            return name;
    }
    return std::nullopt;
}

QString missingComponentsMessage()
{
    return u"Es wurden nicht alle Programmkomponenten gefunden. Laden Sie sich bitte die Aktuelle Version von "_s +
           MakerInfo::webSite() + u" herunter und führen Sie Setup erneut aus."_s;
}

QStringList savedFiles()
{
    return {u"config.ini"_s, u"rufmon.ini"_s, u"rufmon-nrl.txt"_s, u"rufmon-table.txt"_s,
            u"rufmon.log"_s, u"debug.txt"_s,  u"debug2.txt"_s};
}

int removeStaleTemporaries(const ProgramDirectory &directory)
{
    return TextFile::removeStaleTemporaries(directory.dataPath(), savedFiles());
}

QString commandLineText(const QStringList &arguments)
{
    return arguments.join(u' ');
}

std::optional<QString> sndmsgText(const QString &commandLineText)
{
    static const QString Switch = u"/sndmsg "_s;
    if (!commandLineText.startsWith(Switch))
        return std::nullopt;
    return commandLineText.mid(Switch.size());
}

} // namespace Startup
