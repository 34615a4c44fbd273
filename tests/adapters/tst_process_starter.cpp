// SPDX-License-Identifier: GPL-3.0-or-later
#include "adapters/process_starter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

// Starts real programs: stand-ins for terminal emulators and clients in a
// temporary PATH write the words they were started with to a file.
class TestProcessStarter : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_bin;
    QString m_record;

    void writeRecorder(const QString &path)
    {
        QFile script(path);
        QVERIFY(script.open(QIODevice::WriteOnly));
        // One word a line, then renamed in one step so that a reader never
        // sees half a record.
        script.write("#!/bin/sh\n{ printf '%s\\n' \"$0\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > '" +
                     QFile::encodeName(m_record) + ".tmp' && mv '" + QFile::encodeName(m_record) + ".tmp' '" +
                     QFile::encodeName(m_record) + "'\n");
        script.close();
        QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    // Waits up to 10 s for a record. On failure it returns a one-word reason instead of failing,
    // so the QCOMPARE in the caller shows what went wrong. It deletes the record after reading, so
    // the next start is recorded afresh.
    QStringList waitForRecord()
    {
        if (!QTest::qWaitFor([this] { return QFile::exists(m_record); }, 10000))
            return {u"no start recorded"_s};
        QFile file(m_record);
        if (!file.open(QIODevice::ReadOnly))
            return {u"record unreadable"_s};
        QStringList words = QString::fromUtf8(file.readAll()).split(u'\n');
        // split leaves an empty entry after the final line break, so the last entry is dropped.
        words.removeLast(); // after the last line break
        file.close();
        file.remove();
        return words;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_bin = m_dir.filePath(u"bin"_s);
        m_record = m_dir.filePath(u"record"_s);
        // The subfolder with a blank in its name tests that paths containing spaces stay a single
        // word.
        QVERIFY(QDir().mkpath(m_bin + u"/mit Blank"_s));
        for (const QString &program : {u"telnet"_s, u"mit Blank/lftp"_s})
            writeRecorder(m_bin + u'/' + program);
        // Created empty and without execute permission: a program that cannot run.
        QFile plain(m_bin + u"/notes"_s);
        QVERIFY(plain.open(QIODevice::WriteOnly));
    }

    void init()
    {
        // Terminals of the previous case go; the clients stay.
        for (const QString &name : QDir(m_bin).entryList(QDir::Files))
            if (name != u"telnet"_s && name != u"notes"_s)
                QVERIFY(QFile::remove(m_bin + u'/' + name));
        // A record left by the previous case must not be mistaken for a new start.
        QFile::remove(m_record);
    }

    void startsInTheUsersTerminal_data()
    {
        QTest::addColumn<QStringList>("terminals"); // stand-ins found on PATH
        QTest::addColumn<QString>("terminalVariable");
        QTest::addColumn<QString>("commandLine"); // %1: the folder on PATH
        QTest::addColumn<bool>("inTerminal");
        QTest::addColumn<QStringList>("words");

        // %1 stands for the bin folder and is filled in by the test, as in commandLine.
        const QStringList telnetWords = {u"%1/telnet"_s, u"192.168.0.10"_s};
        // Expected words for a terminal start: the terminal's path, its execute option, then the
        // program's words.
        const auto in = [&](const QString &terminal, const QString &option) {
            return QStringList{u"%1/"_s + terminal, option} + telnetWords;
        };
        QTest::newRow("debian's choice") << QStringList{u"x-terminal-emulator"_s, u"xterm"_s} << QString()
                                         << u"%1/telnet 192.168.0.10"_s << true
                                         << in(u"x-terminal-emulator"_s, u"-e"_s);
        // TERMINAL wins over x-terminal-emulator; when it names nothing on PATH, the starter falls
        // back as if it were unset.
        QTest::newRow("TERMINAL first") << QStringList{u"x-terminal-emulator"_s, u"urxvt"_s} << u"urxvt"_s
                                        << u"%1/telnet 192.168.0.10"_s << true << in(u"urxvt"_s, u"-e"_s);
        QTest::newRow("TERMINAL as a path") << QStringList{u"myterm"_s} << u"%1/myterm"_s << u"%1/telnet 192.168.0.10"_s
                                            << true << in(u"myterm"_s, u"-e"_s);
        QTest::newRow("TERMINAL known to take -x")
            << QStringList{u"x-terminal-emulator"_s, u"xfce4-terminal"_s} << u"xfce4-terminal"_s
            << u"%1/telnet 192.168.0.10"_s << true << in(u"xfce4-terminal"_s, u"-x"_s);
        QTest::newRow("TERMINAL not found")
            << QStringList{u"x-terminal-emulator"_s} << u"nosuchterm"_s << u"%1/telnet 192.168.0.10"_s << true
            << in(u"x-terminal-emulator"_s, u"-e"_s);
        QTest::newRow("a known one on PATH")
            << QStringList{u"xterm"_s} << QString() << u"%1/telnet 192.168.0.10"_s << true << in(u"xterm"_s, u"-e"_s);
        QTest::newRow("gnome-terminal after --")
            << QStringList{u"gnome-terminal"_s, u"xterm"_s} << QString() << u"%1/telnet 192.168.0.10"_s << true
            << in(u"gnome-terminal"_s, u"--"_s);
        // Given by name, the program is looked up on PATH and passed on with its full path.
        QTest::newRow("program by name gets its full path")
            << QStringList{u"x-terminal-emulator"_s} << QString() << u"telnet 192.168.0.10"_s << true
            << in(u"x-terminal-emulator"_s, u"-e"_s);
        QTest::newRow("program path with a blank")
            << QStringList{u"x-terminal-emulator"_s} << QString() << u"%1/mit Blank/lftp -u root"_s << true
            << QStringList{u"%1/x-terminal-emulator"_s, u"-e"_s, u"%1/mit Blank/lftp"_s, u"-u"_s, u"root"_s};
        // With no terminal on PATH, or when the program is not a console program, it is started
        // directly with its own words.
        QTest::newRow("no terminal: started as it is")
            << QStringList() << QString() << u"%1/telnet 192.168.0.10"_s << true << telnetWords;
        QTest::newRow("not a console program") << QStringList{u"x-terminal-emulator"_s} << QString()
                                               << u"%1/telnet 192.168.0.10"_s << false << telnetWords;
    }
    void startsInTheUsersTerminal()
    {
        QFETCH(QStringList, terminals);
        QFETCH(QString, terminalVariable);
        QFETCH(QString, commandLine);
        QFETCH(bool, inTerminal);
        QFETCH(QStringList, words);
        for (const QString &terminal : std::as_const(terminals))
            writeRecorder(m_bin + u'/' + terminal);
        // Starts empty apart from PATH and perhaps TERMINAL, so the host's terminals and settings
        // cannot change the result.
        QProcessEnvironment environment;
        environment.insert(u"PATH"_s, m_bin);
        if (!terminalVariable.isEmpty())
            environment.insert(u"TERMINAL"_s, terminalVariable.arg(m_bin));
        ProcessStarter starter(environment);

        QVERIFY(starter.start(commandLine.arg(m_bin), ProgramStarter::ShowHint::NormalWithFocus, inTerminal));
        // The expected words get the same folder filled in as the command line.
        for (QString &word : words)
            word = word.arg(m_bin);
        QCOMPARE(waitForRecord(), words);
    }

    void programThatCannotRunOpensNoTerminal_data()
    {
        QTest::addColumn<QString>("commandLine");
        QTest::newRow("missing") << u"%1/nosuchclient 192.168.0.10"_s;
        QTest::newRow("missing by name") << u"nosuchclient"_s;
        QTest::newRow("not executable") << u"%1/notes"_s;
    }
    void programThatCannotRunOpensNoTerminal()
    {
        QFETCH(QString, commandLine);
        // A terminal is available, so a wrongly opened terminal would show up as a record.
        writeRecorder(m_bin + u"/x-terminal-emulator"_s);
        QProcessEnvironment environment;
        environment.insert(u"PATH"_s, m_bin);
        ProcessStarter starter(environment);
        // start must refuse before anything is launched.
        QVERIFY(!starter.start(commandLine.arg(m_bin), ProgramStarter::ShowHint::NormalWithFocus, true));
        // Bounded wait: a program started by mistake would run on its own,
        // with nothing to wait for that must come after it.
        QTest::qWait(300);
        QVERIFY(!QFile::exists(m_record));
    }

    // xdg-open looks up the desktop's program for the address's scheme and
    // says by its exit status whether one took it; its English lines are
    // no business of the terminal the program was started from.
    void addressGoesToTheDesktopsProgram_data()
    {
        QTest::addColumn<int>("exitCode");   // of the xdg-open stand-in; -1: none on PATH
        QTest::addColumn<QString>("reason"); // empty: no failure

        QTest::newRow("taken") << 0 << QString();
        QTest::newRow("no program for the scheme")
            << 3 << u"auf diesem Rechner ist kein Programm für Adressen dieser Art eingerichtet"_s;
        QTest::newRow("program failed") << 4 << u"das Programm für Adressen dieser Art meldete einen Fehler"_s;
        QTest::newRow("other status") << 1 << u"xdg-open endete mit Status 1"_s;
        QTest::newRow("no xdg-open") << -1 << u"xdg-open (Paket xdg-utils) ist nicht installiert"_s;
    }
    void addressGoesToTheDesktopsProgram()
    {
        QFETCH(int, exitCode);
        QFETCH(QString, reason);
        const QString opener = m_bin + u"/xdg-open"_s;
        if (exitCode >= 0) {
            QFile script(opener);
            QVERIFY(script.open(QIODevice::WriteOnly));
            script.write("#!/bin/sh\nprintf '%s\\n' \"$1\" > '" + QFile::encodeName(m_record) + ".tmp' && mv '" +
                         QFile::encodeName(m_record) + ".tmp' '" + QFile::encodeName(m_record) +
                         "'\necho \"xdg-open: no method available for opening '$1'\"\necho oops >&2\nexit " +
                         QByteArray::number(exitCode) + "\n");
            script.close();
            QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }
        QProcessEnvironment environment;
        environment.insert(u"PATH"_s, m_bin);
        ProcessStarter starter(environment);

        // Shared: a late answer must not land on a finished test's stack.
        const auto failures = std::make_shared<QStringList>();
        starter.open(u"ftp://192.168.0.10"_s, [failures](const QString &why) { *failures << why; });
        if (exitCode < 0) {
            // A missing xdg-open is reported by the time open returns, so no wait is needed.
            QCOMPARE(*failures, QStringList{reason});
            return;
        }
        QCOMPARE(waitForRecord(), QStringList{u"ftp://192.168.0.10"_s});
        if (reason.isEmpty()) {
            // Bounded wait: a success is the absence of a failure.
            QTest::qWait(300);
            QVERIFY(failures->isEmpty());
        } else {
            // Failures arrive after xdg-open exits, so the test polls for up to 10 s.
            QTRY_COMPARE_WITH_TIMEOUT(*failures, QStringList{reason}, 10000);
        }
    }
};

QTEST_GUILESS_MAIN(TestProcessStarter)
#include "tst_process_starter.moc"
