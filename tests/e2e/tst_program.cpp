// SPDX-License-Identifier: GPL-3.0-or-later
#include "program_run.h"
#include "recording_http_server.h"

#include "core/box/config_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The program also asks box 1 for its logo when the caller display loads.
QList<QByteArray> linesStartingWith(const RecordingHttpServer &box, const QByteArray &start)
{
    // Keeps the recorded request lines that begin with start, in the order the box recorded them.
    QList<QByteArray> lines;
    for (const QByteArray &line : box.requestLines()) {
        if (line.startsWith(start))
            lines << line;
    }
    return lines;
}

} // namespace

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
        // With d05.txt gone from the program directory, the start's check for its components
        // fails.
        QVERIFY(QFile::remove(run.filePath("d05.txt")));
        QVERIFY(run.start());
        // The message may come only after start-up, so the standard error is polled for up to 15
        // seconds.
        QTRY_VERIFY_WITH_TIMEOUT(run.errorOutput().contains("Es wurden nicht alle Programmkomponenten gefunden."),
                                 15000);
        // The output names the missing file.
        QVERIFY(run.errorOutput().contains("d05.txt"));
        // The message waits for its OK; meanwhile nothing has gone to the box.
        QTest::qWait(1500); // bounded wait for requests that must not come
        QVERIFY(box.requestLines().isEmpty());
    }

    void sndmsgSendsAndEndsByItself_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("requestLine");
        // Each row pairs the command-line arguments with the one request line the box must see for
        // them.
        QTest::newRow("one word") << QStringList{"/sndmsg", "Hallo"}
                                  << QByteArray("GET /cgi-bin/message?Hallo HTTP/1.1");
        QTest::newRow("words as arguments")
            << QStringList{"/sndmsg", "Hallo", "Welt"} << QByteArray("GET /cgi-bin/message?Hallo%20Welt HTTP/1.1");
        // A single argument holding "/sndmsg" and the words gives the same request as separate
        // words.
        QTest::newRow("one quoted argument")
            << QStringList{"/sndmsg Hallo Welt"} << QByteArray("GET /cgi-bin/message?Hallo%20Welt HTTP/1.1");
        // Nothing after "/sndmsg " gives an empty query string.
        QTest::newRow("empty message") << QStringList{"/sndmsg "} << QByteArray("GET /cgi-bin/message? HTTP/1.1");
        // An already encoded %0A goes through as it is and is not encoded a second time.
        QTest::newRow("line break kept encoded")
            << QStringList{"/sndmsg", "Zeile1%0AZeile2"} << QByteArray("GET /cgi-bin/message?Zeile1%0AZeile2 HTTP/1.1");
        // "#" goes as %23, so it does not start a URL fragment and the rest of the text is sent;
        // "ü" goes as its UTF-8 bytes %C3%BC.
        QTest::newRow("hash sent whole") << QStringList{"/sndmsg", "Tor", "#1", "für", "uns"}
                                         << QByteArray("GET /cgi-bin/message?Tor%20%231%20f%C3%BCr%20uns HTTP/1.1");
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
        QVERIFY(run.start(arguments));
        // The box lives in this process: wait with its event loop running.
        QTRY_VERIFY_WITH_TIMEOUT(!linesStartingWith(box, "GET /cgi-bin/message").isEmpty(), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(run.process().state(), QProcess::NotRunning, 15000);
        QCOMPARE(run.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(run.process().exitCode(), 0);
        // Exactly one message request, and it is the row's line.
        QCOMPARE(linesStartingWith(box, "GET /cgi-bin/message"), QList<QByteArray>{requestLine});
        // The message takes the start page's place.
        QVERIFY(linesStartingWith(box, "GET / ").isEmpty());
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
        QVERIFY(run.start());
        // Two requests, the logo and the start page; when they don't come, the program's standard
        // error is shown.
        QVERIFY2(box.waitForRequests(2, 20000), run.errorOutput().constData());
        // The space after "/" matches only the root path, so the logo request is left out.
        QCOMPARE(linesStartingWith(box, "GET / "), QList<QByteArray>{"GET / HTTP/1.1"});
        QTest::qWait(2500); // bounded wait: the program must not end by itself
        QCOMPARE(run.process().state(), QProcess::Running);
        // A start that goes well says nothing of the web engine's set-up, its
        // own log or what the box's page writes to its console.
        const QByteArray errors = run.errorOutput();
        // Each marker stands for one kind of start-up output, and finding any of them fails the
        // test.
        for (const char *noise : {"qt.webenginecontext", "Init Parameters", "GL Type", "js:", ":ERROR:", ":INFO:"})
            QVERIFY2(!errors.contains(noise), errors.constData());
    }

    // What a save killed at the wrong moment left behind goes at the next
    // start; files of the user's with similar names stay.
    void startRemovesStaleTemporaries()
    {
        RecordingHttpServer box;
        QVERIFY(box.listen());
        ProgramRun run;
        QVERIFY(run.isValid());
        QVERIFY(run.writeConfig(box.boxAddress()));
        const QStringList stale{"rufmon.ini.fernpult-a1B2c3.tmp", "config.ini.fernpult-XyZ789.tmp"};
        const QStringList kept{"rufmon.ini.backup", "rufmon.ini.fernpult-a1B2c3.tmp.alt",
                               "notiz.txt.fernpult-a1B2c3.tmp"};
        for (const QString &name : stale + kept)
            QVERIFY(run.writeLines(name, {"alt"}));
        QVERIFY(run.start());
        // A first request shows that the start has gone far; the removal is then polled for.
        QVERIFY2(box.waitForRequests(1, 20000), run.errorOutput().constData());
        for (const QString &name : stale)
            QTRY_VERIFY2_WITH_TIMEOUT(!QFile::exists(run.filePath(name)), qPrintable(name), 10000);
        for (const QString &name : kept)
            QVERIFY2(QFile::exists(run.filePath(name)), qPrintable(name));
    }

    void releasePackageIsAProgramDirectory()
    {
        QTemporaryDir packages;
        QProcess cpack;
        cpack.setWorkingDirectory(FERNPULT_BINARY_DIR);
        // The TGZ archive is built separately here, with a two-minute limit.
        cpack.start(CPACK_EXECUTABLE, {"-G", "TGZ", "-B", packages.path()});
        QVERIFY(cpack.waitForFinished(120000));
        QCOMPARE(cpack.exitCode(), 0);
        const QStringList archives = QDir(packages.path()).entryList({"fernpult-*.tar.gz"}, QDir::Files);
        QCOMPARE(archives.size(), 1);

        QTemporaryDir unpacked;
        QProcess tar;
        tar.start("tar", {"-xzf", packages.filePath(archives.first()), "-C", unpacked.path()});
        QVERIFY(tar.waitForFinished(60000));
        QCOMPARE(tar.exitCode(), 0);
        // The archive must unpack into exactly one top folder, which is then treated as the
        // program directory.
        const QStringList folders = QDir(unpacked.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        QCOMPARE(folders.size(), 1);
        const QDir folder(unpacked.filePath(folders.first()));

        RecordingHttpServer box;
        QVERIFY(box.listen());
        ConfigValues values;
        values.boxip = box.boxAddress();
        // config.ini goes straight into the unpacked folder beside the program, where a program
        // directory keeps it.
        QVERIFY(ConfigFile::WriteConfigFile(folder.filePath("config.ini"), values, false));
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        // HOME pointing at the unpack folder keeps the run away from the real home.
        environment.insert("HOME", unpacked.path());
        program.setProcessEnvironment(environment);
        program.start(folder.filePath("fernpult"), {"/sndmsg", "aus dem Paket"});
        QVERIFY(program.waitForStarted(20000));
        QTRY_VERIFY_WITH_TIMEOUT(!linesStartingWith(box, "GET /cgi-bin/message").isEmpty(), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(program.state(), QProcess::NotRunning, 15000);
        QCOMPARE(linesStartingWith(box, "GET /cgi-bin/message"),
                 QList<QByteArray>{"GET /cgi-bin/message?aus%20dem%20Paket HTTP/1.1"});
        QCOMPARE(program.exitCode(), 0);
    }

    void firstRunSendsNothing()
    {
        RecordingHttpServer box;
        QVERIFY(box.listen());
        ProgramRun run;
        QVERIFY(run.isValid());
        // No configuration is written, so this start is a first run.
        QVERIFY(run.start());
        QTest::qWait(3000); // bounded wait: the first run must neither end nor send
        QCOMPARE(run.process().state(), QProcess::Running);
        QVERIFY(box.requestLines().isEmpty());
        // The first run does not create config.ini by itself.
        QVERIFY(!QFile::exists(run.filePath("config.ini")));
    }
};

// The tests run with a QCoreApplication; the program under test gets its offscreen platform from
// ProgramRun's environment or the one set here.
QTEST_GUILESS_MAIN(TestProgram)
#include "tst_program.moc"
