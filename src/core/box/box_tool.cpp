// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/box/box_tool.h"

#include "core/box/box_address.h"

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

// The box address for another protocol than the web interface: its user and
// password stay, its port is the web interface's and goes. An address the
// check refuses (an old settings file's) is joined as it always was.
QString protocolAddress(const QString &scheme, const QString &boxip)
{
    const BoxAddress::Checked checked = BoxAddress::check(boxip);
    if (!checked.address)
        return scheme + u"://"_s + boxip;
    const BoxAddress &address = *checked.address;
    return scheme + u"://"_s + (address.userInfo.isEmpty() ? QString() : address.userInfo + u'@') +
           address.hostInAddress();
}

QString hostArgument(const QString &boxip)
{
    const BoxAddress::Checked checked = BoxAddress::check(boxip);
    if (checked.address)
        return checked.address->host;
    return isHostWord(boxip) ? boxip : QString();
}

QString quoted(const QString &text)
{
    return u"„"_s + text + u"“"_s;
}

QString toolName(BoxTool::Tool tool)
{
    switch (tool) {
    case BoxTool::Tool::DreamEdit:
        return u"DreamEdit"_s;
    case BoxTool::Tool::DreamboxEdit:
        return u"DreamBoxEdit"_s;
    case BoxTool::Tool::DreamUp:
        return u"DreamUP"_s;
    case BoxTool::Tool::DreamUpLan:
        return u"DreamUP LAN"_s;
    }
    return {};
}

QString notStarted(const QString &what, const QString &path)
{
    return what + u" "_s + quoted(path) +
           u" konnte nicht gestartet werden. Bitte klicken Sie auf Konfiguration und prüfen Sie den Pfad."_s;
}

QString noClient(const QString &protocol, const QString &address)
{
    return u"Die Box konnte nicht per "_s + protocol + u" geöffnet werden ("_s + address +
           u"). Bitte klicken Sie auf Konfiguration und geben Sie einen Pfad zu einem "_s + protocol +
           u"-Client ein."_s;
}

} // namespace

namespace BoxTool {

BoxToolAction ftp(const QString &ftp_path, const QString &boxip)
{
    if (ftp_path == ConfigFile::NotGiven) {
        const QString address = protocolAddress(u"ftp"_s, boxip);
        return {Kind::Open, address, {}, ShowHint::Hidden, noClient(u"FTP"_s, address)};
    }
    return {Kind::Start,
            {},
            ftp_path,
            ShowHint::NormalWithFocus,
            notStarted(u"Der FTP-Client"_s, ftp_path),
            isConsoleFtpClient(ftp_path)};
}

BoxToolAction telnet(const QString &telnet_path, const QString &boxip)
{
    if (telnet_path == ConfigFile::NotGiven) {
        const QString address = protocolAddress(u"telnet"_s, boxip);
        return {Kind::Open, address, {}, ShowHint::Hidden, noClient(u"Telnet"_s, address)};
    }
    const QString host = takesHostArgument(telnet_path) ? hostArgument(boxip) : QString();
    const QString commandLine = host.isEmpty() ? telnet_path : telnet_path + u' ' + host;
    return {Kind::Start,
            {},
            commandLine,
            ShowHint::NormalWithFocus,
            notStarted(u"Der Telnet-Client"_s, telnet_path),
            !isGraphicalTelnetClient(telnet_path)};
}

BoxToolAction contact(const QString &mailAddress)
{
    return {Kind::Open,
            u"mailto:"_s + mailAddress,
            {},
            ShowHint::Hidden,
            u"Es konnte kein E-Mail-Programm geöffnet werden. Sie erreichen uns unter "_s + mailAddress + u'.'};
}

QString failureText(const BoxToolAction &action, const QString &reason)
{
    return reason.isEmpty() ? action.message : action.message + u"\n\nGrund: "_s + reason;
}

QString missingPathMessage(Tool tool)
{
    const QString name = toolName(tool);
    return u"Sie haben keinen Pfad zu "_s + name +
           u" eingegeben. Bitte klicken Sie auf Konfiguration und geben Sie einen Pfad zu "_s + name + u" ein."_s;
}

BoxToolAction tool(Tool tool, const QString &path)
{
    if (path.isEmpty())
        return {Kind::ReportMissingPath, {}, {}, ShowHint::Hidden, missingPathMessage(tool)};
    return {Kind::Start, {}, path, ShowHint::Hidden, notStarted(toolName(tool), path)};
}

} // namespace BoxTool
