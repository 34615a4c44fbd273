#include "recording_http_server.h"

#include "core/box/config_file.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Runs a command to its end; its standard output, or nothing when it failed.
std::optional<QByteArray> run(const QString &program, const QStringList &arguments,
                              const QString &workingDirectory = QString())
{
    QProcess process;
    process.setWorkingDirectory(workingDirectory);
    process.start(program, arguments);
    if (!process.waitForFinished(180000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning().noquote() << program << arguments.join(u' ') << "failed:" << process.readAllStandardError();
        return std::nullopt;
    }
    return process.readAllStandardOutput();
}

QStringList filesBelow(const QString &path)
{
    QStringList files;
    QDirIterator it(path, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(path).relativeFilePath(it.next());
    files.sort();
    return files;
}

} // namespace

class TestPackage : public QObject
{
    Q_OBJECT

    QTemporaryDir m_packages;

    QString package(const QString &generator, const QString &pattern)
    {
        if (!run(CPACK_EXECUTABLE, {"-G", generator, "-B", m_packages.path()}, FERNPULT_BINARY_DIR))
            return QString();
        const QStringList found = QDir(m_packages.path()).entryList({pattern}, QDir::Files);
        return found.size() == 1 ? m_packages.filePath(found.first()) : QString();
    }

private slots:
    void debianPackageDependsOnWhatTheProgramLoads()
    {
        const QString deb = package("DEB", "fernpult_*.deb");
        QVERIFY(!deb.isEmpty());
        const std::optional<QByteArray> depends = run("dpkg-deb", {"--field", deb, "Depends"});
        QVERIFY(depends);
        for (const char *name : {"libqt6webenginewidgets6", "libqt6widgets6", "libqt6core6", "qt6-translations-l10n"})
            QVERIFY2(depends->contains(name), name);
        QCOMPARE(run("dpkg-deb", {"--field", deb, "Recommends"}).value_or("?").trimmed(), "libcapi20-3");
    }

    void installedProgramKeepsItsFilesInTheUsersFolder()
    {
        const QString deb = package("DEB", "fernpult_*.deb");
        QVERIFY(!deb.isEmpty());
        QTemporaryDir root;
        QVERIFY(run("dpkg-deb", {"-x", deb, root.path()}));
        const QString programFolder = root.filePath("usr/lib/fernpult");
        for (const char *path : {"usr/bin/fernpult", "usr/share/applications/de.fernpult.Fernpult.desktop",
                                 "usr/share/metainfo/de.fernpult.Fernpult.metainfo.xml",
                                 "usr/share/icons/hicolor/scalable/apps/de.fernpult.Fernpult.svg",
                                 "usr/share/icons/hicolor/48x48/apps/de.fernpult.Fernpult.png"})
            QVERIFY2(QFileInfo::exists(root.filePath(path)), path);
        QVERIFY(run("chmod", {"-R", "a-w", programFolder}));
        const QStringList shipped = filesBelow(programFolder);

        RecordingHttpServer box;
        QVERIFY(box.listen());
        QTemporaryDir home;
        const QString data = home.filePath("daten/fernpult");
        QVERIFY(QDir().mkpath(data));
        ConfigValues values;
        values.boxip = box.boxAddress();
        QVERIFY(ConfigFile::WriteConfigFile(data + "/config.ini", values, false));

        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("HOME", home.path());
        environment.insert("XDG_DATA_HOME", home.filePath("daten"));
        program.setProcessEnvironment(environment);
        program.start(root.filePath("usr/bin/fernpult"), {"/sndmsg", "aus dem Paket"});
        QVERIFY(box.waitForRequests(1, 30000));
        QTRY_COMPARE_WITH_TIMEOUT(program.state(), QProcess::NotRunning, 20000);
        QCOMPARE(program.exitCode(), 0);
        QVERIFY(box.requestLines().contains("GET /cgi-bin/message?aus%20dem%20Paket HTTP/1.1"));

        // Nothing was written beside the program; the caller settings came to the user's folder.
        QCOMPARE(filesBelow(programFolder), shipped);
        QVERIFY(QFileInfo(data + "/rufmon.ini").isFile());
        QVERIFY(run("chmod", {"-R", "u+w", root.path()}));
    }

    void portableArchiveIsNotMarkedInstalled()
    {
        const QString archive = package("TGZ", "fernpult-*.tar.gz");
        QVERIFY(!archive.isEmpty());
        const std::optional<QByteArray> listing = run("tar", {"-tzf", archive});
        QVERIFY(listing);
        QVERIFY(listing->contains("/fernpult\n"));
        QVERIFY(!listing->contains("fernpult.installed"));
        QVERIFY(!listing->contains("share/"));
    }
};

QTEST_GUILESS_MAIN(TestPackage)
#include "tst_package.moc"
