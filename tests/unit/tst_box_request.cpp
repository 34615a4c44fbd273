// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/box/box_request.h"

#include <QTest>

using Page = BoxRequest::Page;
Q_DECLARE_METATYPE(BoxRequest::Page)

class TestBoxRequest : public QObject
{
    Q_OBJECT

private slots:
    void buildsEveryPage_data()
    {
        QTest::addColumn<Page>("page");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("address");

        const QString box = QStringLiteral("192.168.0.10");
        QTest::newRow("start page") << Page::StartPage << box << ""
                                    << "http://192.168.0.10";
        QTest::newRow("starting address") << Page::StartingAddress << box << ""
                                          << "http:\\\\192.168.0.10";
        QTest::newRow("message") << Page::Message << box << "Hallo"
                                 << "http://192.168.0.10/cgi-bin/message?Hallo";
        QTest::newRow("screenshot") << Page::Screenshot << box << ""
                                    << "http://192.168.0.10/cgi-bin/screenshot";
        QTest::newRow("epg") << Page::CurrentEpg << box << ""
                             << "http://192.168.0.10/cgi-bin/getcurrentepg";
        QTest::newRow("streaminfo") << Page::StreamInfo << box << ""
                                    << "http://192.168.0.10/cgi-bin/streaminfo";
        QTest::newRow("pmt") << Page::Pmt << box << ""
                             << "http://192.168.0.10/cgi-bin/getPMT?";
        QTest::newRow("reload") << Page::ReloadSettings << box << ""
                                << "http://192.168.0.10/cgi-bin/reloadSettings";
        QTest::newRow("ftp") << Page::Ftp << box << ""
                             << "ftp://192.168.0.10";
        QTest::newRow("telnet") << Page::Telnet << box << ""
                                << "telnet://192.168.0.10";
        QTest::newRow("logo") << Page::Box1Logo << box << ""
                              << "http://192.168.0.10/logo.gif";
        QTest::newRow("version") << Page::Box2Version << box << ""
                                 << "http://192.168.0.10/cgi-bin/info?version";
        QTest::newRow("doubled question mark") << Page::CallDoubledQuestion << box << "Anruf"
                                               << "http://192.168.0.10/cgi-bin/message??Anruf";

        QTest::newRow("empty box: three slashes") << Page::Message << ""
                                                  << "x"
                                                  << "http:///cgi-bin/message?x";
        QTest::newRow("slash-ended box: doubled slash") << Page::Screenshot << "box/"
                                                        << ""
                                                        << "http://box//cgi-bin/screenshot";
        QTest::newRow("box with port") << Page::StartPage << "127.0.0.1:8080"
                                       << ""
                                       << "http://127.0.0.1:8080";
        QTest::newRow("box with blanks kept") << Page::StartPage << " box "
                                              << ""
                                              << "http:// box ";
        QTest::newRow("text unchanged") << Page::Message << box << "Hallo Welt\r\n%0Aü"
                                        << "http://192.168.0.10/cgi-bin/message?Hallo Welt\r\n%0Aü";
        QTest::newRow("empty message") << Page::Message << box << ""
                                       << "http://192.168.0.10/cgi-bin/message?";
    }
    void buildsEveryPage()
    {
        QFETCH(Page, page);
        QFETCH(QString, box);
        QFETCH(QString, text);
        QFETCH(QString, address);
        QCOMPARE(BoxRequest::address(page, box, text), address);
    }

    void choosesTheKind_data()
    {
        QTest::addColumn<QString>("msgstyle");
        QTest::addColumn<bool>("popup");
        QTest::addColumn<QString>("kind");
        QTest::newRow("0 popup") << "0" << true << "message?popup=";
        QTest::newRow("0 messagebox") << "0" << false << "nmsg?";
        QTest::newRow("1 popup") << "1" << true << "popup?";
        QTest::newRow("1 messagebox") << "1" << false << "message?nmsg=";
        QTest::newRow("other popup") << "2" << true << "popup?";
        QTest::newRow("other messagebox") << "x" << false << "popup?";
        QTest::newRow("empty") << "" << false << "popup?";
    }
    void choosesTheKind()
    {
        QFETCH(QString, msgstyle);
        QFETCH(bool, popup);
        QFETCH(QString, kind);
        QCOMPARE(BoxRequest::messageKind(msgstyle, popup), kind);
    }

    void callWithKind()
    {
        QCOMPARE(
            BoxRequest::callWithKind(QStringLiteral("1.2.3.4"), QStringLiteral("nmsg?"), QStringLiteral("Anruf von")),
            QStringLiteral("http://1.2.3.4/cgi-bin/message?nmsg??Anruf von"));
    }

    // A "#" would start the address's fragment and cut the text there.
    void hashInAMessageIsSentWhole()
    {
        const QString box = QStringLiteral("1.2.3.4");
        const QString text = QStringLiteral("Tor #1 für uns #");
        QCOMPARE(BoxRequest::address(Page::Message, box, text),
                 QStringLiteral("http://1.2.3.4/cgi-bin/message?Tor %231 für uns %23"));
        QCOMPARE(BoxRequest::address(Page::CallDoubledQuestion, box, text),
                 QStringLiteral("http://1.2.3.4/cgi-bin/message??Tor %231 für uns %23"));
        QCOMPARE(BoxRequest::callWithKind(box, QStringLiteral("popup?"), text),
                 QStringLiteral("http://1.2.3.4/cgi-bin/message?popup??Tor %231 für uns %23"));
        QCOMPARE(BoxRequest::address(Page::Screenshot, QStringLiteral("box#1")),
                 QStringLiteral("http://box#1/cgi-bin/screenshot"));
    }

    void enigma2Pages_data()
    {
        QTest::addColumn<Page>("page");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("address");
        QTest::newRow("start page") << Page::StartPage << ""
                                    << "http://10.0.0.2/";
        QTest::newRow("starting address") << Page::StartingAddress << ""
                                          << "http://10.0.0.2/";
        QTest::newRow("screenshot") << Page::Screenshot << ""
                                    << "http://10.0.0.2/grab?format=jpg";
        QTest::newRow("epg") << Page::CurrentEpg << ""
                             << "http://10.0.0.2/web/getcurrent";
        QTest::newRow("stream info") << Page::StreamInfo << ""
                                     << "http://10.0.0.2/web/signal";
        QTest::newRow("pmt: none") << Page::Pmt << ""
                                   << "";
        QTest::newRow("reload") << Page::ReloadSettings << ""
                                << "http://10.0.0.2/web/servicelistreload?mode=0";
        QTest::newRow("ftp") << Page::Ftp << ""
                             << "ftp://10.0.0.2";
        QTest::newRow("telnet") << Page::Telnet << ""
                                << "telnet://10.0.0.2";
        QTest::newRow("box 1 status") << Page::Box1Logo << ""
                                      << "http://10.0.0.2/web/about";
        QTest::newRow("box 2 status") << Page::Box2Version << ""
                                      << "http://10.0.0.2/web/deviceinfo";
        QTest::newRow("message stays") << Page::Message << "Hallo Welt"
                                       << "http://10.0.0.2/web/message?text=Hallo%20Welt&type=1&timeout=-1";
        QTest::newRow("message, every special character escaped")
            << Page::Message << "Tor #1 & 2+3? 100% ja/nein=ok"
            << "http://10.0.0.2/web/"
               "message?text=Tor%20%231%20%26%202%2B3%3F%20100%25%20ja%2Fnein%3Dok&type=1&timeout=-1";
        QTest::newRow("message, umlauts as UTF-8, line breaks")
            << Page::Message << "Grüße%0Aaus\r\nKöln"
            << "http://10.0.0.2/web/message?text=Gr%C3%BC%C3%9Fe%0Aaus%0D%0AK%C3%B6ln&type=1&timeout=-1";
        QTest::newRow("message, lone % at the end") << Page::Message << "50%"
                                                    << "http://10.0.0.2/web/message?text=50%25&type=1&timeout=-1";
    }
    void enigma2Pages()
    {
        QFETCH(Page, page);
        QFETCH(QString, text);
        QFETCH(QString, address);
        using BoxType = EquipmentSettings::BoxType;
        QCOMPARE(BoxRequest::address(BoxType::Enigma2, page, QStringLiteral("10.0.0.2"), text), address);
        QCOMPARE(BoxRequest::offers(BoxType::Enigma2, page), !address.isEmpty());
        QVERIFY(BoxRequest::offers(BoxType::Enigma1, page));
        // An Enigma1 box gets what it always got.
        QCOMPARE(BoxRequest::address(BoxType::Enigma1, page, QStringLiteral("10.0.0.2"), text),
                 BoxRequest::address(page, QStringLiteral("10.0.0.2"), text));
    }

    void enigma2PopupClosesItself()
    {
        QCOMPARE(BoxRequest::enigma2Message(QStringLiteral("b:81"), QStringLiteral("Anruf"), 10),
                 QStringLiteral("http://b:81/web/message?text=Anruf&type=1&timeout=10"));
    }
};

QTEST_GUILESS_MAIN(TestBoxRequest)
#include "tst_box_request.moc"
