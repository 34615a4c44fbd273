#include "callerid/capi_messages.h"
#include "platform/libcapi20.h"

#include <QTest>

// Without a usable library every call fails plainly; the line itself is tried in
// the end-to-end test against the line simulator.
class TestLibCapi20 : public QObject
{
    Q_OBJECT

private slots:
    void unusableLibraryFailsEveryCall_data()
    {
        QTest::addColumn<QString>("libraryName");
        QTest::addColumn<int>("version");
        QTest::newRow("library missing") << QStringLiteral("fernpult-no-such-capi") << 3;
        // zlib loads but has none of the CAPI entry points.
        QTest::newRow("entry points missing") << QStringLiteral("z") << 1;
    }
    void unusableLibraryFailsEveryCall()
    {
        QFETCH(QString, libraryName);
        QFETCH(int, version);
        LibCapi20 capi(libraryName, version);
        QCOMPARE(capi.registerApplication(2, 7, 2048), std::nullopt);
        QVERIFY(!capi.putMessage(1, CapiMessages::listenReq(1)));
        QCOMPARE(capi.getMessage(1), std::nullopt);
        QVERIFY(!capi.release(1));
        // A second round fails the same way.
        QCOMPARE(capi.registerApplication(2, 7, 2048), std::nullopt);
        QCOMPARE(capi.getMessage(1), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestLibCapi20)
#include "tst_libcapi20.moc"
