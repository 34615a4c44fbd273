// SPDX-License-Identifier: GPL-3.0-or-later
#include "adapters/helper_capi_line.h"
#include "core/callerid/capi/capi_poll.h"
#include "program_run.h"
#include "recording_http_server.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using Kind = LineState::Kind;

namespace {

constexpr CapiPoll::Timing FastTiming{3000, 100};

// What libcapi20 prints at every attempt when it finds no line.
constexpr char LibraryMark[] = "CapiRegNotInstalled";

const QString NoLineSetUp = QStringLiteral("keine ISDN-Leitung eingerichtet");

// Places of this machine the library looks at whatever the test says.
bool machineOffersALine()
{
    return QFileInfo::exists(QStringLiteral("/etc/capi20.conf")) || QFileInfo::exists(QStringLiteral("/dev/capi20")) ||
           QFileInfo::exists(QStringLiteral("/dev/isdn/capi20"));
}

quint16 closedPort()
{
    QTcpServer reservation;
    if (!reservation.listen(QHostAddress::LocalHost))
        return 0;
    const quint16 port = reservation.serverPort();
    reservation.close();
    return port;
}

} // namespace

// A machine without ISDN, as most are: the line helper and the real
// libcapi20 find no line at every attempt. The user learns why from the
// state; the terminal stays quiet unless the line's diagnostics are asked for.
class TestLineWithoutIsdn : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;

    bool writeRc(const QByteArray &bytes)
    {
        QFile rc(QDir(m_home.path()).filePath(QStringLiteral(".capi20rc")));
        return rc.open(QIODevice::WriteOnly) && rc.write(bytes) == bytes.size();
    }

    // The real program, calls from the CAPI line, caller display on at start.
    static bool startProgram(ProgramRun &run, const RecordingHttpServer &box, const QByteArray &loggingRules)
    {
        const QByteArray before = qgetenv("QT_LOGGING_RULES");
        qputenv("QT_LOGGING_RULES", loggingRules);
        const bool started = run.isValid() && run.writeConfig(box.boxAddress(), true) && run.start();
        qputenv("QT_LOGGING_RULES", before);
        return started;
    }

private slots:
    void initTestCase()
    {
        if (machineOffersALine())
            QSKIP("this machine has a CAPI device or /etc/capi20.conf");
        QVERIFY(m_home.isValid());
        qputenv("HOME", QFile::encodeName(m_home.path()));
    }

    void cleanup() { QFile::remove(QDir(m_home.path()).filePath(QStringLiteral(".capi20rc"))); }

    // Only where the library cannot find a line at all does the state say
    // that none is set up, and name the call sources that need none.
    void stateSaysWhetherALineIsSetUp_data()
    {
        QTest::addColumn<QByteArray>("rc"); // empty: none
        QTest::addColumn<bool>("device");
        QTest::addColumn<bool>("noLine");

        QTest::newRow("nothing set up") << QByteArray() << false << true;
        QTest::newRow("rc without a line")
            << QByteArray("TRACELEVEL 0\n# REMOTE fritzbox 127.0.0.1 5031\n") << false << true;
        QTest::newRow("remote line that cannot be reached")
            << QByteArray("REMOTE fritzbox 127.0.0.1 %1\nTRACELEVEL 0\n") << false << false;
        QTest::newRow("remote line in small letters")
            << QByteArray("  remote fritzbox 127.0.0.1 %1\n") << false << false;
        QTest::newRow("capi device") << QByteArray() << true << false;
    }
    void stateSaysWhetherALineIsSetUp()
    {
        QFETCH(QByteArray, rc);
        QFETCH(bool, device);
        QFETCH(bool, noLine);
        if (!rc.isEmpty())
            QVERIFY(writeRc(rc.replace("%1", QByteArray::number(closedPort()))));
        // The device stands in a place of the test's own: a file there is
        // all the check looks for, while the library still finds none.
        const QString devicePath = QDir(m_home.path()).filePath(QStringLiteral("capi20"));
        QFile::remove(devicePath);
        if (device) {
            QFile file(devicePath);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        HelperCapiLine line(HelperCapiLine::defaultHelperPath(),
                            {{QDir(m_home.path()).filePath(QStringLiteral(".capi20rc"))}, {devicePath}});
        CapiPoll poll(line, FastTiming);
        poll.registerAndListen();
        // Without a line set up the state itself says so and names the other
        // call sources; otherwise it waits for the next attempt.
        QTRY_COMPARE_WITH_TIMEOUT(poll.state().kind, noLine ? Kind::NoLine : Kind::Waiting, 20000);
        if (noLine) {
            QVERIFY2(poll.state().text().contains(QStringLiteral("Keine ISDN-Leitung eingerichtet")),
                     qPrintable(poll.state().text()));
            QVERIFY(poll.state().text().contains(QStringLiteral("„Router-Anrufmonitor“")));
            QVERIFY(poll.state().text().contains(QStringLiteral("„Caller-ID-Server“")));
        }

        const QString reason = poll.state().reason;
        QVERIFY2(reason.contains(QStringLiteral("0x1009")), qPrintable(reason));
        QCOMPARE(reason.contains(NoLineSetUp), noLine);
        QCOMPARE(reason.contains(QStringLiteral("„Router-Anrufmonitor (z. B. FRITZ!Box)“")), noLine);
        QCOMPARE(reason.contains(QStringLiteral("„Caller-ID-Server (NCID)“")), noLine);
        poll.release();
    }

    void libraryOutputStaysOffTheTerminal()
    {
        RecordingHttpServer box;
        ProgramRun run;
        // Only the line's warnings: each failed attempt is one line of its own.
        QVERIFY(startProgram(run, box, "fernpult.line.warning=true"));
        // The first attempt and the one after the short wait.
        QVERIFY2(QTest::qWaitFor([&] { return run.errorOutput().count("the line failed") >= 2; }, 30000),
                 run.errorOutput().constData());
        const QByteArray output = run.errorOutput();
        QVERIFY2(!output.contains(LibraryMark) && !output.contains("CapiDebug"), output.constData());
        QVERIFY2(output.contains(NoLineSetUp.toUtf8()), output.constData());
    }

    void libraryOutputGoesToTheLineLogWhenAskedFor()
    {
        RecordingHttpServer box;
        ProgramRun run;
        QVERIFY(startProgram(run, box, "fernpult.line.debug=true"));
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         const QByteArray output = run.errorOutput();
                         return output.contains(LibraryMark) && output.contains("fernpult-line:");
                     },
                     30000),
                 run.errorOutput().constData());
    }
};

QTEST_MAIN(TestLineWithoutIsdn)
#include "tst_line_without_isdn.moc"
