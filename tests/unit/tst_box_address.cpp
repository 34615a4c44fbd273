// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/box/box_address.h"

#include <QTest>

// Every request to the box is joined from this address, so the check decides
// what may end up in front of each path the program sends.
class TestBoxAddress : public QObject
{
    Q_OBJECT

private slots:
    // hostInAddress is the host as it is written into a request address, with IPv6 back in
    // brackets.
    void accepted_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("userInfo");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port"); // -1: none
        QTest::addColumn<QString>("hostInAddress");

        // Without an @ the user part is empty.
        QTest::newRow("ipv4") << "192.168.0.1"
                              << ""
                              << "192.168.0.1" << -1 << "192.168.0.1";
        QTest::newRow("ipv4 with port") << "127.0.0.1:34457"
                                        << ""
                                        << "127.0.0.1" << 34457 << "127.0.0.1";
        // 65535 is the highest port accepted.
        QTest::newRow("highest port") << "10.0.0.1:65535"
                                      << ""
                                      << "10.0.0.1" << 65535 << "10.0.0.1";
        QTest::newRow("host name") << "dm7025.fritz.box"
                                   << ""
                                   << "dm7025.fritz.box" << -1 << "dm7025.fritz.box";
        QTest::newRow("single name with port") << "dreambox:8080"
                                               << ""
                                               << "dreambox" << 8080 << "dreambox";
        QTest::newRow("name with hyphen and underscore") << "dm-800_hd.local"
                                                         << ""
                                                         << "dm-800_hd.local" << -1 << "dm-800_hd.local";
        // Non-ASCII letters are accepted in names and kept as typed.
        QTest::newRow("umlaut name") << "wohnzimmer-böx"
                                     << ""
                                     << "wohnzimmer-böx" << -1 << "wohnzimmer-böx";
        // Names may begin with digits; only four dot-separated numbers are read as IPv4.
        QTest::newRow("name that begins with digits") << "1und1.box"
                                                      << ""
                                                      << "1und1.box" << -1 << "1und1.box";
        // The host loses the brackets, and hostInAddress puts them back.
        QTest::newRow("ipv6") << "[fd00::1]"
                              << ""
                              << "fd00::1" << -1 << "[fd00::1]";
        QTest::newRow("ipv6 loopback with port") << "[::1]:8080"
                                                 << ""
                                                 << "::1" << 8080 << "[::1]";
        QTest::newRow("ipv6 full") << "[2001:db8:0:0:0:0:0:1]"
                                   << ""
                                   << "2001:db8:0:0:0:0:0:1" << -1 << "[2001:db8:0:0:0:0:0:1]";
        // userInfo holds everything before the @, the password included.
        QTest::newRow("user and password") << "root:dreambox@192.168.0.5"
                                           << "root:dreambox"
                                           << "192.168.0.5" << -1 << "192.168.0.5";
        QTest::newRow("user and password, name and port") << "root:geheim@dm7025:81"
                                                          << "root:geheim"
                                                          << "dm7025" << 81 << "dm7025";
        QTest::newRow("user only") << "root@dm7025"
                                   << "root"
                                   << "dm7025" << -1 << "dm7025";
        // The last @ separates the user part from the host, so @ and : in the password stay in
        // userInfo; the port follows the closing bracket.
        QTest::newRow("password with @ and colon") << "root:p@ss:w@[fd00::2]:80"
                                                   << "root:p@ss:w"
                                                   << "fd00::2" << 80 << "[fd00::2]";
        // An empty password keeps its colon in userInfo.
        QTest::newRow("empty password") << "root:@box"
                                        << "root:"
                                        << "box" << -1 << "box";
    }
    void accepted()
    {
        QFETCH(QString, text);
        QFETCH(QString, userInfo);
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(QString, hostInAddress);
        const BoxAddress::Checked checked = BoxAddress::check(text);
        // On a refusal the problem text is printed as the failure message.
        QVERIFY2(checked.address, qPrintable(checked.problem));
        QCOMPARE(checked.problem, QString());
        QCOMPARE(checked.address->userInfo, userInfo);
        QCOMPARE(checked.address->host, host);
        // A missing port is mapped to -1 to match the column.
        QCOMPARE(checked.address->port.has_value() ? int(*checked.address->port) : -1, port);
        QCOMPARE(checked.address->hostInAddress(), hostInAddress);
    }

    void refused_data()
    {
        QTest::addColumn<QString>("text");
        // The messages are German and put the offending part in „“ quotes, so the rows look for
        // those fragments.
        QTest::addColumn<QString>("named"); // what the message must name

        // Anything from the first slash on is refused and quoted, since paths are joined after the
        // address.
        QTest::newRow("path after the port") << "127.0.0.1:34457/usr/bin/xclock"
                                             << "„/usr/bin/xclock“";
        QTest::newRow("path after the host") << "dm7025/cgi-bin"
                                             << "„/cgi-bin“";
        QTest::newRow("path after ipv6") << "[::1]/x"
                                         << "„/x“";
        QTest::newRow("query") << "box?x=1"
                               << "„?x=1“";
        QTest::newRow("scheme") << "http://192.168.0.1"
                                << "ohne http://";
        // Backslashes in place of the slashes are recognised as a scheme too.
        QTest::newRow("backslashed scheme") << "http:\\\\192.168.0.1"
                                            << "ohne http://";
        // A blank is refused, so no second word can ride along after the host.
        QTest::newRow("blank") << "192.168.0.1 -e"
                               << "Leerzeichen";
        QTest::newRow("blank in a name") << "dm 7025"
                                         << "Leerzeichen";
        // Control characters are refused as invisible characters.
        QTest::newRow("control character") << "box\x01"
                                           << "unsichtbares Zeichen";
        QTest::newRow("empty") << ""
                               << "keine Box-Adresse";
        // The port must lie between 1 and 65535, and the message quotes the number given.
        QTest::newRow("port zero") << "box:0"
                                   << "„0“ liegt nicht zwischen 1 und 65535";
        QTest::newRow("port too large") << "box:65536"
                                        << "„65536“ liegt nicht zwischen 1 und 65535";
        // A number too large for any integer still gets the range message, not a not-a-number one.
        QTest::newRow("port far too large") << "box:99999999999"
                                            << "nicht zwischen 1 und 65535";
        // A colon with nothing after it asks for the port number.
        QTest::newRow("port missing") << "box:"
                                      << "fehlt die Portnummer";
        QTest::newRow("port not a number") << "box:http"
                                           << "„http“ ist keine Zahl";
        // The message names the part that is larger than 255.
        QTest::newRow("ipv4 too large") << "192.168.0.256"
                                        << "„256“ größer als 255";
        // Three and five numbers both get the four-numbers message.
        QTest::newRow("ipv4 three numbers") << "192.168.0"
                                            << "nicht vier Zahlen";
        QTest::newRow("ipv4 five numbers") << "192.168.0.1.1"
                                           << "nicht vier Zahlen";
        // Two dots in a row in a dotted address ask for the missing number.
        QTest::newRow("ipv4 empty number") << "192.168..1"
                                           << "fehlt eine Zahl";
        // Leading zeros are refused in any part.
        QTest::newRow("ipv4 leading zero") << "192.168.000.010"
                                           << "mit einer Null";
        // IPv6 without brackets is answered with a request for brackets, not read as host and
        // port.
        QTest::newRow("ipv6 without brackets") << "fd00::1"
                                               << "eckige Klammern";
        QTest::newRow("ipv6 loopback without brackets") << "::1"
                                                        << "eckige Klammern";
        QTest::newRow("bad ipv6") << "[fd00::1::2]"
                                  << "„fd00::1::2“ keine gültige IPv6-Adresse";
        // A zone index after % makes the address invalid.
        QTest::newRow("ipv6 with zone") << "[fe80::1%eth0]"
                                        << "keine gültige IPv6-Adresse";
        // An opening bracket needs its closing bracket.
        QTest::newRow("ipv6 unclosed") << "[fd00::1"
                                       << "schließende Klammer";
        QTest::newRow("name with bad character") << "dm*7025"
                                                 << "Zeichen „*“";
        // Two dots in a row in a name are refused.
        QTest::newRow("name with double dot") << "dm..box"
                                              << "zwei Punkte";
        // A name part may not end with a hyphen.
        QTest::newRow("name with hyphen at the end") << "dm-.box"
                                                     << "Bindestrich";
        // A port with nothing before it asks for the name or IP address.
        QTest::newRow("nothing before the port") << ":80"
                                                 << "fehlt der Name oder die IP-Adresse";
        // A password with no user name before it is refused.
        QTest::newRow("user without name") << ":pw@box"
                                           << "fehlt der Benutzername";
        // Characters in the password are checked too, and the message names the one refused.
        QTest::newRow("slash in the password") << "root:a/b@box"
                                               << "Zeichen „/“";
        // An @ with nothing after it asks for the name or IP address.
        QTest::newRow("nothing after the user") << "root:pw@"
                                                << "fehlt der Name oder die IP-Adresse";
    }
    void refused()
    {
        QFETCH(QString, text);
        QFETCH(QString, named);
        const BoxAddress::Checked checked = BoxAddress::check(text);
        // A refusal gives no address at all, only the problem text.
        QVERIFY(!checked.address);
        QVERIFY2(checked.problem.contains(named), qPrintable(checked.problem));
    }

    // The format of a dotted address is meant for those who type one; a user
    // of a name or of IPv6 must not read that only that format is right.
    void ipv4FormatOnlyForDottedNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("asksForIpv4");

        // Input of dotted numbers, even only two of them as in 10.1, gets the xxx.xxx.xxx.xxx
        // hint.
        QTest::newRow("bad ipv4") << "192.168.0.300" << true;
        QTest::newRow("short ipv4") << "10.1" << true;
        QTest::newRow("bad name") << "dm*7025" << false;
        QTest::newRow("bad ipv6") << "[fd00::g]" << false;
        QTest::newRow("ipv6 without brackets") << "fd00::1" << false;
        // A name with a path is refused for the path, without the IPv4 hint.
        QTest::newRow("name with a path") << "dm7025/x" << false;
    }
    void ipv4FormatOnlyForDottedNumbers()
    {
        QFETCH(QString, text);
        QFETCH(bool, asksForIpv4);
        const QString problem = BoxAddress::check(text).problem;
        QVERIFY(!problem.isEmpty());
        // The hint must appear for dotted numbers and must not appear for any other kind of input.
        QCOMPARE(problem.contains(QStringLiteral("xxx.xxx.xxx.xxx")), asksForIpv4);
    }
};

QTEST_GUILESS_MAIN(TestBoxAddress)
#include "tst_box_address.moc"
