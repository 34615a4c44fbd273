#include "core/box/box_tool.h"

#include <QTest>

using Kind = BoxToolAction::Kind;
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

    void clientsNotConfiguredGoToThePane()
    {
        const BoxToolAction ftp = BoxTool::ftp(QStringLiteral("no"), QStringLiteral("192.168.0.10"));
        QCOMPARE(ftp.kind, Kind::Navigate);
        QCOMPARE(ftp.address, QStringLiteral("ftp://192.168.0.10"));
        QVERIFY(!ftp.inTerminal);
        const BoxToolAction telnet = BoxTool::telnet(QStringLiteral("no"), QStringLiteral("192.168.0.10"));
        QCOMPARE(telnet.kind, Kind::Navigate);
        QCOMPARE(telnet.address, QStringLiteral("telnet://192.168.0.10"));
        QVERIFY(!telnet.inTerminal);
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
