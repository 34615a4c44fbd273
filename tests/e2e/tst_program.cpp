#include "program_run.h"
#include "recording_http_server.h"

#include <QFile>
#include <QTest>

class TestProgram : public QObject
{
    Q_OBJECT

private slots:
    void missingTableStopsWithTheMessage()
    {
        RecordingHttpServer box;
        QVERIFY(box.listen());
        ProgramRun run;
        QVERIFY(run.isValid());
        QVERIFY(run.writeConfig(box.boxAddress()));
        QVERIFY(QFile::remove(run.filePath("d05.txt")));
        run.start();
        QTRY_VERIFY_WITH_TIMEOUT(run.errorOutput().contains("Es wurden nicht alle Programmkomponenten gefunden."), 15000);
        QVERIFY(run.errorOutput().contains("d05.txt"));
        // The message waits for its OK; meanwhile nothing has gone to the box.
        QTest::qWait(1500);
        QVERIFY(box.requestLines().isEmpty());
    }

    void sndmsgSendsAndEndsByItself_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("requestLine");
        QTest::newRow("one word") << QStringList{"/sndmsg", "Hallo"} << QByteArray("GET /cgi-bin/message?Hallo HTTP/1.1");
        QTest::newRow("words as arguments") << QStringList{"/sndmsg", "Hallo", "Welt"}
                                            << QByteArray("GET /cgi-bin/message?Hallo%20Welt HTTP/1.1");
        QTest::newRow("one quoted argument") << QStringList{"/sndmsg Hallo Welt"}
                                             << QByteArray("GET /cgi-bin/message?Hallo%20Welt HTTP/1.1");
        QTest::newRow("empty message") << QStringList{"/sndmsg "} << QByteArray("GET /cgi-bin/message? HTTP/1.1");
        QTest::newRow("line break kept encoded") << QStringList{"/sndmsg", "Zeile1%0AZeile2"}
                                                 << QByteArray("GET /cgi-bin/message?Zeile1%0AZeile2 HTTP/1.1");
    }
    void sndmsgSendsAndEndsByItself()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, requestLine);
        RecordingHttpServer box;
        QVERIFY(box.listen());
        ProgramRun run;
        QVERIFY(run.isValid());
        QVERIFY(run.writeConfig(box.boxAddress()));
        run.start(arguments);
        QVERIFY(box.waitForRequests(1, 20000));
        QCOMPARE(box.requestLines().first(), requestLine);
        QVERIFY2(run.waitForEnd(15000), run.errorOutput().constData());
        QCOMPARE(run.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(run.process().exitCode(), 0);
        QCOMPARE(box.requestLines().size(), 1);
        // The one-shot sender neither saves nor releases anything.
        QVERIFY(!QFile::exists(run.filePath("rufmon-table.txt")));
    }

    void normalStartRequestsTheStartPage()
    {
        RecordingHttpServer box;
        QVERIFY(box.listen());
        ProgramRun run;
        QVERIFY(run.isValid());
        QVERIFY(run.writeConfig(box.boxAddress()));
        run.start();
        QVERIFY2(box.waitForRequests(1, 20000), run.errorOutput().constData());
        QCOMPARE(box.requestLines().first(), QByteArray("GET / HTTP/1.1"));
        QTest::qWait(2500);
        QCOMPARE(run.process().state(), QProcess::Running);
    }

    void firstRunSendsNothing()
    {
        RecordingHttpServer box;
        QVERIFY(box.listen());
        ProgramRun run;
        QVERIFY(run.isValid());
        run.start();
        QTest::qWait(3000);
        QCOMPARE(run.process().state(), QProcess::Running);
        QVERIFY(box.requestLines().isEmpty());
        QVERIFY(!QFile::exists(run.filePath("config.ini")));
    }
};

QTEST_GUILESS_MAIN(TestProgram)
#include "tst_program.moc"
