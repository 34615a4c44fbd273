#include "core/box/box_tool.h"

#include "core/box/box_request.h"

using namespace Qt::StringLiterals;
using Kind = BoxToolAction::Kind;
using ShowHint = ProgramStarter::ShowHint;

namespace BoxTool {

BoxToolAction ftp(const QString &ftp_path, const QString &boxip)
{
    if (ftp_path == ConfigFile::NotGiven)
        return {Kind::Navigate, BoxRequest::address(BoxRequest::Page::Ftp, boxip), {}, ShowHint::Hidden, {}};
    return {Kind::Start, {}, ftp_path, ShowHint::NormalWithFocus, {}};
}

BoxToolAction telnet(const QString &telnet_path, const QString &boxip)
{
    if (telnet_path == ConfigFile::NotGiven)
        return {Kind::Navigate, BoxRequest::address(BoxRequest::Page::Telnet, boxip), {}, ShowHint::Hidden, {}};
    // Only the Windows Telnet client is known to take the host as its argument.
    const QString commandLine =
        telnet_path.endsWith(u"telnet.exe"_s, Qt::CaseSensitive) ? telnet_path + u' ' + boxip : telnet_path;
    return {Kind::Start, {}, commandLine, ShowHint::NormalWithFocus, {}};
}

QString missingPathMessage(Tool tool)
{
    QString name;
    switch (tool) {
    case Tool::DreamEdit:
        name = u"DreamEdit"_s;
        break;
    case Tool::DreamboxEdit:
        name = u"DreamBoxEdit"_s;
        break;
    case Tool::DreamUp:
        name = u"DreamUP"_s;
        break;
    case Tool::DreamUpLan:
        name = u"DreamUP LAN"_s;
        break;
    }
    return u"Sie haben keinen Pfad zu "_s + name +
           u" eingegeben. Bitte klicken Sie auf Konfiguration und geben Sie einen Pfad zu "_s + name + u" ein."_s;
}

BoxToolAction tool(Tool tool, const QString &path)
{
    if (path.isEmpty())
        return {Kind::ReportMissingPath, {}, {}, ShowHint::Hidden, missingPathMessage(tool)};
    return {Kind::Start, {}, path, ShowHint::Hidden, {}};
}

} // namespace BoxTool
