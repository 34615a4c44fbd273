#include "core/box/box_tool.h"

#include "core/box/box_request.h"

#include <QStringList>

#include <algorithm>

using namespace Qt::StringLiterals;
using Kind = BoxToolAction::Kind;
using ShowHint = ProgramStarter::ShowHint;

namespace {

// The file name of the command line's first word: the program, as long as its
// path holds no blank.
QString programName(const QString &commandLine)
{
    const QString program = commandLine.section(u' ', 0, 0, QString::SectionSkipEmpty);
    return program.mid(qMax(program.lastIndexOf(u'/'), program.lastIndexOf(u'\\')) + 1);
}

// Windows programs (run through wine) and PuTTY open their own windows; any
// other Telnet client is taken for a console program, Telnet being a
// terminal protocol.
bool isGraphicalTelnetClient(const QString &commandLine)
{
    const QString line = commandLine.toLower();
    const QString name = programName(line);
    return line.endsWith(u".exe"_s) || line.contains(u".exe "_s) || name.startsWith(u"putty"_s) ||
           name.startsWith(u"pterm"_s);
}

bool isConsoleFtpClient(const QString &commandLine)
{
    static const QStringList consoleClients = {u"ftp"_s, u"lftp"_s, u"ncftp"_s, u"tnftp"_s, u"sftp"_s};
    return consoleClients.contains(programName(commandLine));
}

// The Windows client and a program file named exactly "telnet" take the host
// as their one argument; other clients may read it differently.
bool takesHostArgument(const QString &telnet_path)
{
    return telnet_path.endsWith(u"telnet.exe"_s, Qt::CaseSensitive) || telnet_path == u"telnet"_s ||
           telnet_path.endsWith(u"/telnet"_s, Qt::CaseSensitive);
}

// The address comes from the settings file and ends up on a command line
// that is split at blanks: only a single word that reads as a host name or
// address is handed over, never one the client could take for an option.
bool isHostWord(const QString &boxip)
{
    if (boxip.isEmpty() || boxip.startsWith(u'-'))
        return false;
    return std::all_of(boxip.cbegin(), boxip.cend(),
                       [](QChar c) { return c.isLetterOrNumber() || QStringView(u".-:_[]%").contains(c); });
}

} // namespace

namespace BoxTool {

BoxToolAction ftp(const QString &ftp_path, const QString &boxip)
{
    if (ftp_path == ConfigFile::NotGiven)
        return {Kind::Navigate, BoxRequest::address(BoxRequest::Page::Ftp, boxip), {}, ShowHint::Hidden, {}};
    return {Kind::Start, {}, ftp_path, ShowHint::NormalWithFocus, {}, isConsoleFtpClient(ftp_path)};
}

BoxToolAction telnet(const QString &telnet_path, const QString &boxip)
{
    if (telnet_path == ConfigFile::NotGiven)
        return {Kind::Navigate, BoxRequest::address(BoxRequest::Page::Telnet, boxip), {}, ShowHint::Hidden, {}};
    const QString commandLine =
        takesHostArgument(telnet_path) && isHostWord(boxip) ? telnet_path + u' ' + boxip : telnet_path;
    return {Kind::Start, {}, commandLine, ShowHint::NormalWithFocus, {}, !isGraphicalTelnetClient(telnet_path)};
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
