// SPDX-License-Identifier: GPL-3.0-or-later
#include "adapters/local_server_instance.h"

#include <QFile>
#include <QLocalSocket>
#include <QLockFile>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <optional>
#include <thread>

namespace {

// A later start's claim waits on the running copy, which answers from this
// thread's event loop: the claim runs on a thread of its own meanwhile.
SingleInstance::Claim claimBeside(LocalServerInstance &instance)
{
    std::atomic<bool> done = false;
    SingleInstance::Claim claim = SingleInstance::Claim::Running;
    std::thread later([&] {
        claim = instance.claim();
        done = true;
    });
    const bool finished = QTest::qWaitFor([&] { return done.load(); }, 30000);
    later.join();
    if (!finished)
        qFatal("the claim did not come back");
    return claim;
}

} // namespace

class TestLocalServerInstance : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_runtime;
    std::unique_ptr<QTemporaryDir> m_program;

private slots:
    void init()
    {
        // The user's runtime folder, of this test alone.
        m_runtime = std::make_unique<QTemporaryDir>();
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime->path()));
        m_program = std::make_unique<QTemporaryDir>();
    }

    void laterStartAsksTheRunningCopyToShow()
    {
        LocalServerInstance first(m_program->path());
        QSignalSpy shown(&first, &SingleInstance::showWanted);
        QCOMPARE(first.claim(), SingleInstance::Claim::Running);
        QVERIFY(!first.anotherInstanceRunning());
        QVERIFY(first.socketPath().startsWith(m_runtime->path() + "/fernpult-"));
        QVERIFY(first.lockPath().startsWith(m_runtime->path() + "/fernpult-"));

        LocalServerInstance later(m_program->path());
        QCOMPARE(claimBeside(later), SingleInstance::Claim::OtherShown);
        QVERIFY(later.anotherInstanceRunning());
        QTRY_COMPARE(shown.count(), 1);
        // And again: the running copy answers every later start.
        LocalServerInstance third(m_program->path());
        QCOMPARE(claimBeside(third), SingleInstance::Claim::OtherShown);
        QTRY_COMPARE(shown.count(), 2);
    }

    void otherProgramDirectoriesRunTheirOwnCopies()
    {
        QTemporaryDir otherProgram;
        LocalServerInstance first(m_program->path());
        LocalServerInstance other(otherProgram.path());
        QCOMPARE(first.claim(), SingleInstance::Claim::Running);
        QCOMPARE(other.claim(), SingleInstance::Claim::Running);
        QVERIFY(first.socketPath() != other.socketPath());
    }

    void leftoversOfACrashedCopyAreTakenOver()
    {
        QString socketPath;
        QString lockPath;
        {
            LocalServerInstance probe(m_program->path());
            socketPath = probe.socketPath();
            lockPath = probe.lockPath();
        }
        // A lock file of a process that is gone, and a socket file nobody listens on.
        {
            QFile lock(lockPath);
            QVERIFY(lock.open(QIODevice::WriteOnly));
            QVERIFY(lock.write("999999999\nfernpult\n" + QSysInfo::machineHostName().toUtf8() + "\n") > 0);
        }
        {
            QFile socketFile(socketPath);
            QVERIFY(socketFile.open(QIODevice::WriteOnly));
        }
        LocalServerInstance next(m_program->path());
        QSignalSpy shown(&next, &SingleInstance::showWanted);
        QCOMPARE(next.claim(), SingleInstance::Claim::Running);
        LocalServerInstance later(m_program->path());
        QCOMPARE(claimBeside(later), SingleInstance::Claim::OtherShown);
        QTRY_COMPARE(shown.count(), 1);
    }

    void aCopyThatDoesNotAnswerIsNotJoined()
    {
        LocalServerInstance probe(m_program->path());
        // A running copy that holds the lock but never listens (hung while starting).
        QLockFile held(probe.lockPath());
        QVERIFY(held.tryLock(0));
        LocalServerInstance later(m_program->path(), 500);
        QCOMPARE(later.claim(), SingleInstance::Claim::OtherSilent);
        QVERIFY(later.anotherInstanceRunning());
    }

    void onlyTheShowRequestShows_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::newRow("nothing") << QByteArray();
        QTest::newRow("another word") << QByteArray("quit\n");
        QTest::newRow("show without line end") << QByteArray("show");
        QTest::newRow("endless line") << QByteArray(4096, 'x');
    }
    void onlyTheShowRequestShows()
    {
        QFETCH(QByteArray, request);
        LocalServerInstance first(m_program->path());
        QSignalSpy shown(&first, &SingleInstance::showWanted);
        QCOMPARE(first.claim(), SingleInstance::Claim::Running);
        QLocalSocket client;
        client.connectToServer(first.socketPath());
        QVERIFY(client.waitForConnected(5000));
        client.write(request);
        if (request.size() > 64)
            QTRY_COMPARE(client.state(), QLocalSocket::UnconnectedState); // cut off, not read on
        else
            QTest::qWait(300); // bounded wait for an answer that must not come
        QCOMPARE(shown.count(), 0);
        QCOMPARE(client.bytesAvailable(), 0);
        // The running copy still answers a real later start.
        LocalServerInstance later(m_program->path());
        QCOMPARE(claimBeside(later), SingleInstance::Claim::OtherShown);
        QTRY_COMPARE(shown.count(), 1);
    }

    void lookingOnlyClaimsNothing()
    {
        LocalServerInstance alone(m_program->path());
        alone.lookOnly();
        QVERIFY(!alone.anotherInstanceRunning());
        // It left the program directory free.
        LocalServerInstance first(m_program->path());
        QSignalSpy shown(&first, &SingleInstance::showWanted);
        QCOMPARE(first.claim(), SingleInstance::Claim::Running);

        LocalServerInstance sender(m_program->path());
        sender.lookOnly();
        QVERIFY(sender.anotherInstanceRunning());
        QTest::qWait(300); // bounded wait for a request that must not come
        QCOMPARE(shown.count(), 0);
    }
};

QTEST_MAIN(TestLocalServerInstance)
#include "tst_local_server_instance.moc"
