// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/files/text_file.h"
#include "save_loop_contents.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

namespace {

QByteArray readRaw(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A piece of a log line that a kill cut off in the middle of its write.
bool isCutLogLine(const QString &piece)
{
    const qsizetype blank = piece.indexOf(u' ');
    if (blank < 0) {
        bool digits = true;
        for (QChar c : piece)
            digits = digits && c.isDigit();
        return digits;
    }
    bool ok = false;
    const quint64 id = piece.first(blank).toULongLong(&ok);
    return ok && SaveLoopContents::logLine(id).startsWith(piece);
}

} // namespace

// The save loop writes the program's files through the program's own writer
// and is killed at random moments: every file must then hold its old or its
// new content, whole, and the call log whole lines; the next start removes
// what the killed save left behind.
class TestKillWhileSaving : public QObject
{
    Q_OBJECT

private slots:
    void everySaveSurvivesAKill()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QByteArray contents[2] = {TextFile::joinLines(SaveLoopContents::lines(0)),
                                        TextFile::joinLines(SaveLoopContents::lines(1))};
        for (const QString &name : SaveLoopContents::savedFiles())
            QVERIFY(TextFile::writeLines(dir.filePath(name), SaveLoopContents::lines(0)));
        QStringList expectedFiles = SaveLoopContents::savedFiles() << SaveLoopContents::LogName;
        expectedFiles.sort();

        QRandomGenerator random(QRandomGenerator::global()->generate());
        const QDeadlineTimer timeUp(20000);
        int kills = 0;
        int staleLeft = 0;
        int cutLines = 0;
        qsizetype wholeLines = 0;
        while (kills < 200 && !timeUp.hasExpired()) {
            QProcess loop;
            loop.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            loop.start(QStringLiteral(SAVE_LOOP_EXECUTABLE), {dir.path()});
            QVERIFY2(loop.waitForStarted(), qPrintable(loop.errorString()));
            QTRY_VERIFY_WITH_TIMEOUT(loop.canReadLine() || loop.state() != QProcess::Running, 10000);
            QCOMPARE(loop.readLine(), QByteArray("saving\n"));
            // The moment of the kill is what is under test, so it is picked at random.
            QThread::usleep(random.bounded(0u, 150000u));
            QCOMPARE(loop.state(), QProcess::Running); // still saving, not failed
            loop.kill();
            QVERIFY(loop.waitForFinished());
            ++kills;

            for (const QString &name : SaveLoopContents::savedFiles()) {
                const QByteArray bytes = readRaw(dir.filePath(name));
                QVERIFY2(
                    bytes == contents[0] || bytes == contents[1],
                    qPrintable(QStringLiteral("%1 after kill %2: %3 bytes").arg(name).arg(kills).arg(bytes.size())));
            }

            // Lines end in CR LF; only the last may lack its end, cut by the kill.
            // The log only comes with the first call end.
            const QString logPath = dir.filePath(SaveLoopContents::LogName);
            const QByteArray log = QFile::exists(logPath) ? readRaw(logPath) : QByteArray();
            QList<QByteArray> lines = log.split('\n');
            const QByteArray last = lines.takeLast();
            cutLines = 0;
            wholeLines = 0;
            for (const QByteArray &line : std::as_const(lines)) {
                QVERIFY2(line.endsWith('\r'), line.constData());
                const QString text = QString::fromLatin1(line.chopped(1));
                if (SaveLoopContents::isWholeLogLine(text)) {
                    ++wholeLines;
                    continue;
                }
                // A line cut short by an earlier kill stands on its own line.
                QVERIFY2(isCutLogLine(text), line.constData());
                ++cutLines;
            }
            QVERIFY2(last.isEmpty() || isCutLogLine(QString::fromLatin1(last)), last.constData());

            const QStringList before = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
            staleLeft += int(before.size() - expectedFiles.size()) + (QFile::exists(logPath) ? 0 : 1);
            QCOMPARE(QProcess::execute(QStringLiteral(SAVE_LOOP_EXECUTABLE), {dir.path(), QStringLiteral("--start")}),
                     0);
            QStringList after = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
            if (!QFile::exists(logPath))
                after << SaveLoopContents::LogName;
            after.sort();
            QCOMPARE(after, expectedFiles);
        }
        qInfo("%d kills, %d temporary files left by them and removed at the next start, %lld whole log lines, "
              "%d log lines cut short",
              kills, staleLeft, qlonglong(wholeLines), cutLines);
        QVERIFY(kills >= 20);
        QVERIFY(wholeLines > 0);
    }
};

QTEST_GUILESS_MAIN(TestKillWhileSaving)
#include "tst_kill_while_saving.moc"
