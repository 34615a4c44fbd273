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
};

QTEST_GUILESS_MAIN(TestBoxRequest)
#include "tst_box_request.moc"
