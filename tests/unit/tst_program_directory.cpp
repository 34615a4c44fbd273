// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/files/program_directory.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

// Tests how ProgramDirectory::forProgram chooses between a portable layout, where every file
// resolves inside the program folder, and an installed one, where written files go to a separate
// data folder. init builds a fresh program folder for each test function inside one shared
// temporary root and seeds it with a settings file and a table file, so the tests cannot see each
// other's files. A folder counts as installed when it holds the InstalledMarker file or cannot be
// written to. In that case forProgram creates the data folder and copies the shipped settings
// there once, or reports an error text naming the folder it could not make. userDataPath is
// checked on its own, as a function of a data-home value and a home folder.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // Returns true only when the file opened and every byte was written; a short write counts as
    // failure.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file yields an empty array, so a comparison against the expected
    // content then fails instead of aborting the run.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestProgramDirectory : public QObject
{
    Q_OBJECT

    QTemporaryDir m_root;
    // Program folder for the current test function, created by init.
    QString m_program;
    // Data folder path for the current test; init never creates it, so tests can check whether
    // forProgram did.
    QString m_data;

private slots:
    void init()
    {
        QVERIFY(m_root.isValid());
        // The test function's name keeps each test's folders apart inside the single root, which
        // lives for the whole run; the blank in the name exercises paths that contain spaces.
        m_program = m_root.filePath(QStringLiteral("programm %1").arg(QTest::currentTestFunction()));
        // Only the path is chosen here, so the portable test can assert that it stays absent.
        m_data = m_root.filePath(QStringLiteral("daten/%1/fernpult").arg(QTest::currentTestFunction()));
        QVERIFY(QDir().mkpath(m_program));
        QVERIFY(writeFile(m_program + QStringLiteral("/rufmon.ini"), "ausgeliefert\r\n"));
        QVERIFY(writeFile(m_program + QStringLiteral("/countries.txt"), "1;Vereinigte Staaten\r\n"));
    }

    void portableKeepsEverythingTogether()
    {
        const ProgramDirectorySetup setup = ProgramDirectory::forProgram(m_program, m_data);
        QVERIFY(setup.directory);
        QVERIFY(setup.directory->isPortable());
        QCOMPARE(setup.directory->file(QStringLiteral("config.ini")), m_program + QStringLiteral("/config.ini"));
        QCOMPARE(setup.directory->file(QStringLiteral("d05.txt")), m_program + QStringLiteral("/d05.txt"));
        // A portable setup must not create the data folder as a side effect.
        QVERIFY(!QFileInfo::exists(m_data));
    }

    void installedWritesToTheUsersFolder()
    {
        // An empty marker file is enough; only its presence matters.
        QVERIFY(writeFile(m_program + u'/' + ProgramDirectory::InstalledMarker, QByteArray()));
        const ProgramDirectorySetup setup = ProgramDirectory::forProgram(m_program, m_data);
        // On failure the setup's error text is printed with the verification.
        QVERIFY2(setup.directory, qPrintable(setup.error));
        const ProgramDirectory &directory = *setup.directory;
        QVERIFY(!directory.isPortable());
        QCOMPARE(directory.dataPath(), m_data);
        // Tables from the program's folder, everything written in the user's.
        QCOMPARE(directory.file(QStringLiteral("countries.txt")), m_program + QStringLiteral("/countries.txt"));
        // oe.txt exists in neither folder yet still resolves to the program folder, so the choice
        // of folder depends on the name and not on which copy exists.
        QCOMPARE(directory.file(QStringLiteral("oe.txt")), m_program + QStringLiteral("/oe.txt"));
        // These names resolve under the data folder whether or not they exist in the program
        // folder, as rufmon.ini does.
        for (const char *name : {"config.ini", "rufmon.ini", "rufmon.log", "rufmon-nrl.txt", "rufmon-table.txt",
                                 "debug.txt", "fernpult.ini"})
            QCOMPARE(directory.file(QString::fromLatin1(name)), m_data + u'/' + QString::fromLatin1(name));
        QVERIFY(directory.hasFile(QStringLiteral("countries.txt")));

        // The shipped caller settings are the user's to change, and copied once.
        const QString settings = directory.file(QStringLiteral("rufmon.ini"));
        QCOMPARE(readFile(settings), "ausgeliefert\r\n");
        // The copy must be writable by its owner so the user can change it.
        QVERIFY(QFileInfo(settings).permissions() & QFileDevice::WriteOwner);
        QVERIFY(writeFile(settings, "geändert\r\n"));
        // A second forProgram on the same folders must leave the changed copy alone instead of
        // copying the shipped file over it.
        QVERIFY(ProgramDirectory::forProgram(m_program, m_data).directory);
        QCOMPARE(readFile(settings), "geändert\r\n");
    }

    void readOnlyFolderMeansInstalled()
    {
        // The root account ignores the folder's missing write permission, so the read-only case
        // cannot be provoked.
        if (geteuid() == 0)
            QSKIP("root may write into any folder; the marker test covers the installed case");
        QVERIFY(QFile::setPermissions(m_program, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        const ProgramDirectorySetup setup = ProgramDirectory::forProgram(m_program, m_data);
        // Write permission is restored before any check can fail, so the temporary root can still
        // be removed at the end.
        QFile::setPermissions(m_program, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QVERIFY(setup.directory);
        QCOMPARE(setup.directory->dataPath(), m_data);
    }

    void dataFolderThatCannotBeMadeIsAnError()
    {
        QVERIFY(writeFile(m_program + u'/' + ProgramDirectory::InstalledMarker, QByteArray()));
        const QString blocker = m_root.filePath(QStringLiteral("blocker"));
        // A plain file sits where the data folder's parent would be, so creating the data folder
        // must fail.
        QVERIFY(writeFile(blocker, "a file where a folder should be"));
        const ProgramDirectorySetup setup = ProgramDirectory::forProgram(m_program, blocker + "/fernpult");
        QVERIFY(!setup.directory);
        // The error text must name the folder that could not be made.
        QVERIFY(setup.error.contains(blocker + "/fernpult"));
    }

    void userDataPath_data()
    {
        QTest::addColumn<QString>("xdgDataHome");
        QTest::addColumn<QString>("path");
        // An empty value falls back to .local/share under the home folder.
        QTest::newRow("unset") << ""
                               << "/home/anna/.local/share/fernpult";
        QTest::newRow("set") << "/data/anna"
                             << "/data/anna/fernpult";
        // A trailing slash must not produce a doubled separator.
        QTest::newRow("trailing slash") << "/data/anna/"
                                        << "/data/anna/fernpult";
        // A relative value is treated like an unset one.
        QTest::newRow("relative is ignored") << "data"
                                             << "/home/anna/.local/share/fernpult";
    }
    void userDataPath()
    {
        QFETCH(QString, xdgDataHome);
        // QTEST compares the result with the row's path column.
        QTEST(ProgramDirectory::userDataPath(xdgDataHome, QStringLiteral("/home/anna")), "path");
    }
};

QTEST_GUILESS_MAIN(TestProgramDirectory)
#include "tst_program_directory.moc"
