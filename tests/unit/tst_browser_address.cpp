// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/box/browser_address.h"

#include <QTest>

using Handling = BrowserAddress::Handling;
Q_DECLARE_METATYPE(BrowserAddress::Handling)

namespace {

// What goes on the request line after the method.
QByteArray requestTarget(const QUrl &url)
{
    return url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment | QUrl::FullyEncoded);
}

} // namespace

class TestBrowserAddress : public QObject
{
    Q_OBJECT

private slots:
    void carriesTheAddressOnTheRequestLine_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QString>("scheme");

        const QString box = QStringLiteral("http://192.168.0.10");
        QTest::newRow("start page") << box << "192.168.0.10" << -1 << QByteArray() << "http";
        QTest::newRow("plain message") << box + "/cgi-bin/message?Hallo"
                                       << "192.168.0.10" << -1 << QByteArray("/cgi-bin/message?Hallo") << "http";
        QTest::newRow("blank") << box + "/cgi-bin/message?Hallo Welt"
                               << "192.168.0.10" << -1 << QByteArray("/cgi-bin/message?Hallo%20Welt") << "http";
        QTest::newRow("typed %0A kept") << box + "/cgi-bin/message?a%0Ab"
                                        << "192.168.0.10" << -1 << QByteArray("/cgi-bin/message?a%0Ab") << "http";
        QTest::newRow("other escapes kept")
            << box + "/cgi-bin/message?50%25%20%2B"
            << "192.168.0.10" << -1 << QByteArray("/cgi-bin/message?50%25%20%2B") << "http";
        QTest::newRow("CR LF and TAB") << box + "/cgi-bin/message?a\r\nb\tc"
                                       << "192.168.0.10" << -1 << QByteArray("/cgi-bin/message?a%0D%0Ab%09c") << "http";
        QTest::newRow("other controls") << box + QStringLiteral("/cgi-bin/message?a\x01\x7f") << "192.168.0.10" << -1
                                        << QByteArray("/cgi-bin/message?a%01%7F") << "http";
        QTest::newRow("umlauts as UTF-8")
            << box + QStringLiteral("/cgi-bin/message?Grüße Äöü") << "192.168.0.10" << -1
            << QByteArray("/cgi-bin/message?Gr%C3%BC%C3%9Fe%20%C3%84%C3%B6%C3%BC") << "http";
        QTest::newRow("euro sign") << box + QStringLiteral("/cgi-bin/message?5 €") << "192.168.0.10" << -1
                                   << QByteArray("/cgi-bin/message?5%20%E2%82%AC") << "http";
        QTest::newRow("lone percent") << box + "/cgi-bin/message?100% sicher, 5%x"
                                      << "192.168.0.10" << -1 << QByteArray("/cgi-bin/message?100%25%20sicher,%205%25x")
                                      << "http";
        QTest::newRow("lone percent beside escapes")
            << box + "/cgi-bin/message?100%%0AAnruf%20von 5%"
            << "192.168.0.10" << -1 << QByteArray("/cgi-bin/message?100%25%0AAnruf%20von%205%25") << "http";
        QTest::newRow("lone percent beside a line break")
            << box + "/cgi-bin/message?50% Rabatt\r\n%0A"
            << "192.168.0.10" << -1 << QByteArray("/cgi-bin/message?50%25%20Rabatt%0D%0A%0A") << "http";
        QTest::newRow("lone percent beside an escape")
            << box + "/cgi-bin/message?100% da%0Azu"
            << "192.168.0.10" << -1 << QByteArray("/cgi-bin/message?100%25%20da%0Azu") << "http";
        QTest::newRow("percent at the end") << box + "/cgi-bin/message?a%4"
                                            << "192.168.0.10" << -1 << QByteArray("/cgi-bin/message?a%254") << "http";
        QTest::newRow("printable ASCII stays")
            << box + "/cgi-bin/message?a=b&c+d;e/f:g@h!$'()*,"
            << "192.168.0.10" << -1 << QByteArray("/cgi-bin/message?a=b&c+d;e/f:g@h!$'()*,") << "http";
        QTest::newRow("empty query keeps its ?") << box + "/cgi-bin/getPMT?"
                                                 << "192.168.0.10" << -1 << QByteArray("/cgi-bin/getPMT?") << "http";
        QTest::newRow("empty message text") << box + "/cgi-bin/message?"
                                            << "192.168.0.10" << -1 << QByteArray("/cgi-bin/message?") << "http";
        QTest::newRow("doubled ?") << box + "/cgi-bin/message??text"
                                   << "192.168.0.10" << -1 << QByteArray("/cgi-bin/message??text") << "http";
        QTest::newRow("kind form") << box + "/cgi-bin/message?message?popup=?Anruf von 0815"
                                   << "192.168.0.10" << -1
                                   << QByteArray("/cgi-bin/message?message?popup=?Anruf%20von%200815") << "http";
        QTest::newRow("box with port") << "http://127.0.0.1:8080/cgi-bin/message?x"
                                       << "127.0.0.1" << 8080 << QByteArray("/cgi-bin/message?x") << "http";
        QTest::newRow("box ending in slash") << "http://box//cgi-bin/screenshot"
                                             << "box" << -1 << QByteArray("//cgi-bin/screenshot") << "http";
        QTest::newRow("empty box") << "http:///cgi-bin/message?x"
                                   << "" << -1 << QByteArray("/cgi-bin/message?x") << "http";
        QTest::newRow("backslashes") << "http:\\\\127.0.0.1:8080"
                                     << "127.0.0.1" << 8080 << QByteArray() << "http";
        QTest::newRow("backslashes, capital scheme") << "HTTP:\\\\box/logo.gif"
                                                     << "box" << -1 << QByteArray("/logo.gif") << "http";
        QTest::newRow("mixed slash and backslash") << "http:/\\box/a"
                                                   << "box" << -1 << QByteArray("/a") << "http";
        QTest::newRow("https backslashes") << "https:\\\\box/a"
                                           << "box" << -1 << QByteArray("/a") << "https";
        QTest::newRow("backslash in the text")
            << box + "/cgi-bin/message?C:\\x"
            << "192.168.0.10" << -1 << QByteArray("/cgi-bin/message?C:%5Cx") << "http";
        QTest::newRow("host with umlaut") << QStringLiteral("http://bäckerei.example/x") << "xn--bckerei-5wa.example"
                                          << -1 << QByteArray("/x") << "http";
        QTest::newRow("fragment not sent") << box + "/cgi-bin/message?a#b"
                                           << "192.168.0.10" << -1 << QByteArray("/cgi-bin/message?a") << "http";
    }

    void carriesTheAddressOnTheRequestLine()
    {
        QFETCH(QString, address);
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(QByteArray, target);
        QFETCH(QString, scheme);

        const QUrl url = BrowserAddress::toUrl(address);
        QVERIFY2(url.isValid(), qPrintable(url.errorString()));
        QCOMPARE(url.scheme(), scheme);
        QCOMPARE(url.host(QUrl::FullyEncoded), host);
        QCOMPARE(url.port(), port);
        QCOMPARE(requestTarget(url), target);
    }

    void handling_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<Handling>("handling");

        QTest::newRow("http") << "http://192.168.0.10" << Handling::Fetch;
        QTest::newRow("http, starting address") << "http:\\\\192.168.0.10" << Handling::Fetch;
        QTest::newRow("https") << "https://example.org/board/index.php" << Handling::Fetch;
        QTest::newRow("capital scheme") << "HTTP://192.168.0.10" << Handling::Fetch;
        QTest::newRow("ftp") << "ftp://192.168.0.10" << Handling::External;
        QTest::newRow("telnet") << "telnet://192.168.0.10" << Handling::External;
        QTest::newRow("mailto") << "mailto:info@example.org" << Handling::External;
        QTest::newRow("mailto with blank") << "mailto:info@example.org?subject=Fern pult" << Handling::External;
        QTest::newRow("empty box") << "http:///cgi-bin/message?x" << Handling::Ignore;
        QTest::newRow("nothing at all") << "http://" << Handling::Ignore;
        QTest::newRow("blank in the box address") << "http://192.168.0.10 /cgi-bin/screenshot" << Handling::Ignore;
        QTest::newRow("port out of range") << "http://box:70000" << Handling::Ignore;
        QTest::newRow("file") << "file:///etc/passwd" << Handling::Ignore;
        QTest::newRow("javascript") << "javascript:alert(1)" << Handling::Ignore;
        QTest::newRow("no scheme") << "192.168.0.10/cgi-bin/screenshot" << Handling::Ignore;
        QTest::newRow("empty") << "" << Handling::Ignore;
    }

    void handling()
    {
        QFETCH(QString, address);
        QFETCH(Handling, handling);
        QCOMPARE(BrowserAddress::handlingOf(BrowserAddress::toUrl(address)), handling);
    }

    void externalAddressesKeepTheirParts()
    {
        const QUrl mail = BrowserAddress::toUrl(QStringLiteral("mailto:info@example.org?subject=Fern pult"));
        QCOMPARE(mail.toEncoded(), QByteArray("mailto:info@example.org?subject=Fern%20pult"));
        const QUrl telnet = BrowserAddress::toUrl(QStringLiteral("telnet://192.168.0.10:23"));
        QCOMPARE(telnet.host(), QStringLiteral("192.168.0.10"));
        QCOMPARE(telnet.port(), 23);
    }
};

QTEST_GUILESS_MAIN(TestBrowserAddress)
#include "tst_browser_address.moc"
