// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/box/box_tool.h"

#include <QTest>

using Kind = BoxToolAction::Kind;

Q_DECLARE_METATYPE(BoxToolAction)
using ShowHint = ProgramStarter::ShowHint;

// The rules by which a configured client is started: which command line it
// gets and whether it needs a terminal window to be seen.
class TestBoxTool : public QObject
{
    Q_OBJECT

private slots:
    void telnetClient_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("boxip");
        QTest::addColumn<QString>("commandLine");
        QTest::addColumn<bool>("inTerminal");

        const QString box = QStringLiteral("192.168.0.10");
        QTest::newRow("windows client gets the box")
            << "C:\\WINDOWS\\telnet.exe" << box << "C:\\WINDOWS\\telnet.exe 192.168.0.10" << false;
        QTest::newRow("windows client in capitals gets nothing")
            << "C:\\WINDOWS\\TELNET.EXE" << box << "C:\\WINDOWS\\TELNET.EXE" << false;
        QTest::newRow("wine path with blanks")
            << "/home/u/.wine/drive_c/Program Files/telnet.exe" << box
            << "/home/u/.wine/drive_c/Program Files/telnet.exe 192.168.0.10" << false;
        QTest::newRow("windows program with arguments")
            << "/opt/putty.exe -telnet" << box << "/opt/putty.exe -telnet" << false;
        QTest::newRow("console telnet gets the box")
            << "/usr/bin/telnet" << box << "/usr/bin/telnet 192.168.0.10" << true;
        QTest::newRow("telnet found on PATH") << "telnet" << box << "telnet 192.168.0.10" << true;
        QTest::newRow("host name") << "/usr/bin/telnet"
                                   << "dm7025.fritz.box"
                                   << "/usr/bin/telnet dm7025.fritz.box" << true;
        QTest::newRow("ipv6 address") << "/usr/bin/telnet"
                                      << "fe80::1%eth0"
                                      << "/usr/bin/telnet fe80::1%eth0" << true;
        QTest::newRow("telnet with own arguments gets nothing")
            << "/usr/bin/telnet -l root" << box << "/usr/bin/telnet -l root" << true;
        QTest::newRow("similar name gets nothing") << "/usr/bin/telnet-ssl" << box << "/usr/bin/telnet-ssl" << true;
        QTest::newRow("other console client") << "/usr/local/bin/mytelnet" << box << "/usr/local/bin/mytelnet" << true;
        QTest::newRow("putty opens its own window") << "/usr/bin/putty" << box << "/usr/bin/putty" << false;
        QTest::newRow("pterm opens its own window") << "/usr/bin/pterm" << box << "/usr/bin/pterm" << false;

        // The address is read from the settings file: it must not turn into
        // an option or a second argument of the client.
        QTest::newRow("address like an option") << "/usr/bin/telnet"
                                                << "-l"
                                                << "/usr/bin/telnet" << true;
        QTest::newRow("address with an option behind") << "C:\\WINDOWS\\telnet.exe"
                                                       << "192.168.0.10 -f log"
                                                       << "C:\\WINDOWS\\telnet.exe" << false;
        QTest::newRow("address with quotes") << "/usr/bin/telnet"
                                             << "\"a b\""
                                             << "/usr/bin/telnet" << true;
        QTest::newRow("empty address") << "/usr/bin/telnet"
                                       << ""
                                       << "/usr/bin/telnet" << true;
    }
    void telnetClient()
    {
        QFETCH(QString, path);
        QFETCH(QString, boxip);
        QFETCH(QString, commandLine);
        QFETCH(bool, inTerminal);
        const BoxToolAction action = BoxTool::telnet(path, boxip);
        QCOMPARE(action.kind, Kind::Start);
        QCOMPARE(action.commandLine, commandLine);
        QCOMPARE(action.inTerminal, inTerminal);
        QCOMPARE(action.hint, ShowHint::NormalWithFocus);
    }

    void ftpClient_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("inTerminal");

        QTest::newRow("ftp") << "/usr/bin/ftp" << true;
        QTest::newRow("lftp with arguments") << "/usr/bin/lftp -u root ftp://192.168.0.10/" << true;
        QTest::newRow("ncftp on PATH") << "ncftp" << true;
        QTest::newRow("tnftp") << "/usr/bin/tnftp" << true;
        QTest::newRow("sftp") << "/usr/bin/sftp" << true;
        QTest::newRow("graphical client") << "/usr/bin/filezilla" << false;
        QTest::newRow("windows client") << "C:\\Programme\\ftp.exe" << false;
        QTest::newRow("name only similar") << "/usr/bin/lftpget" << false;
        QTest::newRow("directory named like a client") << "/opt/ftp/gftp" << false;
    }
    void ftpClient()
    {
        QFETCH(QString, path);
        QFETCH(bool, inTerminal);
        const BoxToolAction action = BoxTool::ftp(path, QStringLiteral("192.168.0.10"));
        QCOMPARE(action.kind, Kind::Start);
        QCOMPARE(action.commandLine, path); // never an argument added
        QCOMPARE(action.inTerminal, inTerminal);
    }

    // Without a client the address goes to the desktop's program for its
    // scheme, on the protocol's own port: the box address's port is the web
    // interface's.
    void clientsNotConfiguredOpenTheAddress_data()
    {
        QTest::addColumn<QString>("boxip");
        QTest::addColumn<QString>("ftp");
        QTest::addColumn<QString>("telnet");

        QTest::newRow("ipv4") << "192.168.0.10"
                              << "ftp://192.168.0.10"
                              << "telnet://192.168.0.10";
        QTest::newRow("web port goes") << "192.168.0.10:8080"
                                       << "ftp://192.168.0.10"
                                       << "telnet://192.168.0.10";
        QTest::newRow("host name with port") << "dm7025.fritz.box:81"
                                             << "ftp://dm7025.fritz.box"
                                             << "telnet://dm7025.fritz.box";
        QTest::newRow("ipv6 with port") << "[fd00::1]:80"
                                        << "ftp://[fd00::1]"
                                        << "telnet://[fd00::1]";
        QTest::newRow("user and password stay") << "root:dreambox@192.168.0.10:80"
                                                << "ftp://root:dreambox@192.168.0.10"
                                                << "telnet://root:dreambox@192.168.0.10";
        // Saved before addresses were checked: joined as it always was.
        QTest::newRow("old unchecked address") << "192.168.0.10/x"
                                               << "ftp://192.168.0.10/x"
                                               << "telnet://192.168.0.10/x";
    }
    void clientsNotConfiguredOpenTheAddress()
    {
        QFETCH(QString, boxip);
        QFETCH(QString, ftp);
        QFETCH(QString, telnet);
        const BoxToolAction ftpAction = BoxTool::ftp(QStringLiteral("no"), boxip);
        QCOMPARE(ftpAction.kind, Kind::Open);
        QCOMPARE(ftpAction.address, ftp);
        QVERIFY(ftpAction.message.contains(QStringLiteral("FTP-Client")));
        const BoxToolAction telnetAction = BoxTool::telnet(QStringLiteral("no"), boxip);
        QCOMPARE(telnetAction.kind, Kind::Open);
        QCOMPARE(telnetAction.address, telnet);
        QVERIFY(telnetAction.message.contains(QStringLiteral("Telnet-Client")));
    }

    void telnetGetsTheHostWithoutTheWebPort_data()
    {
        QTest::addColumn<QString>("boxip");
        QTest::addColumn<QString>("commandLine");

        QTest::newRow("ipv4 with port") << "192.168.0.10:8080"
                                        << "/usr/bin/telnet 192.168.0.10";
        QTest::newRow("ipv6 in brackets") << "[fd00::1]:80"
                                          << "/usr/bin/telnet fd00::1";
        QTest::newRow("user and password stay out") << "root:pw@dm7025"
                                                    << "/usr/bin/telnet dm7025";
    }
    void telnetGetsTheHostWithoutTheWebPort()
    {
        QFETCH(QString, boxip);
        QFETCH(QString, commandLine);
        QCOMPARE(BoxTool::telnet(QStringLiteral("/usr/bin/telnet"), boxip).commandLine, commandLine);
    }

    // What the user reads when nothing could be opened or started: German,
    // naming what failed.
    void failuresAreTold_data()
    {
        QTest::addColumn<BoxToolAction>("action");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("text");

        QTest::newRow("no ftp program") << BoxTool::ftp("no", "192.168.0.10:80") << "kein Programm"
                                        << "Die Box konnte nicht per FTP geöffnet werden (ftp://192.168.0.10). Bitte "
                                           "klicken Sie auf Konfiguration und geben Sie einen Pfad zu einem "
                                           "FTP-Client ein.\n\nGrund: kein Programm";
        QTest::newRow("ftp client missing")
            << BoxTool::ftp("/usr/bin/lftp", "192.168.0.10") << ""
            << "Der FTP-Client „/usr/bin/lftp“ konnte nicht gestartet werden. Bitte klicken Sie auf Konfiguration "
               "und prüfen Sie den Pfad.";
        QTest::newRow("telnet client missing")
            << BoxTool::telnet("/usr/bin/telnet", "192.168.0.10") << ""
            << "Der Telnet-Client „/usr/bin/telnet“ konnte nicht gestartet werden. Bitte klicken Sie auf "
               "Konfiguration und prüfen Sie den Pfad.";
        QTest::newRow("tool missing") << BoxTool::tool(BoxTool::Tool::DreamUpLan, "/opt/dreamup") << ""
                                      << "DreamUP LAN „/opt/dreamup“ konnte nicht gestartet werden. Bitte klicken "
                                         "Sie auf Konfiguration und prüfen Sie den Pfad.";
        QTest::newRow("no mail program")
            << BoxTool::contact("kontakt@fernpult.de") << "kein Programm"
            << "Es konnte kein E-Mail-Programm geöffnet werden. Sie erreichen uns unter kontakt@fernpult.de.\n\n"
               "Grund: kein Programm";
    }
    void failuresAreTold()
    {
        QFETCH(BoxToolAction, action);
        QFETCH(QString, reason);
        QFETCH(QString, text);
        QCOMPARE(BoxTool::failureText(action, reason), text);
    }

    void contactOpensAMail()
    {
        const BoxToolAction action = BoxTool::contact(QStringLiteral("kontakt@fernpult.de"));
        QCOMPARE(action.kind, Kind::Open);
        QCOMPARE(action.address, QStringLiteral("mailto:kontakt@fernpult.de"));
    }

    void toolsNeverRunInATerminal()
    {
        const BoxToolAction action = BoxTool::tool(BoxTool::Tool::DreamUp, QStringLiteral("/usr/bin/ftp"));
        QCOMPARE(action.kind, Kind::Start);
        QVERIFY(!action.inTerminal);
        QCOMPARE(action.hint, ShowHint::Hidden);
    }
};

QTEST_GUILESS_MAIN(TestBoxTool)
#include "tst_box_tool.moc"
