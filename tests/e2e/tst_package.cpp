// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording_http_server.h"

#include "core/box/config_file.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Runs a command to its end; its standard output, or nothing when it failed.
std::optional<QByteArray> run(const QString &program, const QStringList &arguments,
                              const QString &workingDirectory = QString())
{
    // QProcess treats an empty working directory as the current one, so callers that pass nothing
    // run the command where the test runs.
    QProcess process;
    process.setWorkingDirectory(workingDirectory);
    process.start(program, arguments);
    // Three minutes leaves room for a full cpack build; a timeout, a crash and a nonzero exit code
    // all count as failure, and the command's standard error goes to the test log so the cause can
    // be seen.
    if (!process.waitForFinished(180000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning().noquote() << program << arguments.join(u' ') << "failed:" << process.readAllStandardError();
        return std::nullopt;
    }
    // Only standard output comes back; whatever a successful command wrote to standard error is
    // dropped.
    return process.readAllStandardOutput();
}

// gzip -n leaves the name and time stamp out of the header, so that every
// build of the same text makes the same bytes.
bool isReproducibleGzip(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The first ten bytes are gzip's fixed member header: the ID bytes 0x1f 0x8b, method 8 for
    // deflate, a flag byte whose bit 0x08 marks a stored file name, then four bytes of
    // modification time.
    const QByteArray header = file.read(10);
    const bool hasName = header.size() == 10 && (header.at(3) & 0x08);
    // A file shorter than ten bytes cannot pass, because its time field cannot equal four zero
    // bytes; a file passes only with deflate, no stored name and a zero time field.
    return header.startsWith("\x1f\x8b\x08") && !hasName && header.mid(4, 4) == QByteArray(4, '\0');
}

// The patterns of the copyright file's Files: fields, without the catch-all.
QStringList copyrightFilePatterns(const QString &copyrightPath)
{
    QFile file(copyrightPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList patterns;
    // One Files: line may hold several space-separated patterns; lines that don't start with the
    // field name, continuation lines included, are not read.
    for (const QByteArray &line : file.readAll().split('\n'))
        if (line.startsWith("Files:"))
            patterns += QString::fromUtf8(line.mid(6)).split(u' ', Qt::SkipEmptyParts);
    patterns.removeAll(QStringLiteral("*"));
    return patterns;
}

// The functions glibc has a checked __*_chk form of (lintian's list, without
// the memory functions it leaves out for their false alarms).
const QStringList FortifiedFunctions =
    QStringLiteral(
        "asprintf confstr dprintf fdelt fgets fgets_unlocked fgetws fgetws_unlocked fprintf fread fread_unlocked "
        "fwprintf getcwd getdomainname getgroups gethostname getlogin_r gets getwd longjmp mbsnrtowcs mbsrtowcs "
        "mbstowcs mempcpy obstack_printf obstack_vprintf poll ppoll pread64 pread printf ptsname_r read readlink "
        "readlinkat realpath recv recvfrom snprintf sprintf stpcpy stpncpy strcat strcpy strncat strncpy swprintf "
        "syslog ttyname_r vasprintf vdprintf vfprintf vfwprintf vprintf vsnprintf vsprintf vswprintf vsyslog "
        "vwprintf wcpcpy wcpncpy wcrtomb wcscat wcscpy wcsncat wcsncpy wcsnrtombs wcsrtombs wcstombs wctomb "
        "wmempcpy wprintf")
        .split(u' ');

// Every file below path, hidden ones and those in subfolders included, as paths relative to path,
// sorted so that two listings of the same tree compare equal whatever order the iterator walks in.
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
    QString m_deb;

    // Runs cpack with the given generator in the build folder, writing into m_packages, and
    // returns the one file there that matches pattern. A failed run, no match or more than one
    // match all give an empty string.
    QString package(const QString &generator, const QString &pattern)
    {
        if (!run(CPACK_EXECUTABLE, {"-G", generator, "-B", m_packages.path()}, FERNPULT_BINARY_DIR))
            return QString();
        const QStringList found = QDir(m_packages.path()).entryList({pattern}, QDir::Files);
        return found.size() == 1 ? m_packages.filePath(found.first()) : QString();
    }

    // The Debian package, made once for all the tests that look into it.
    QString debianPackage()
    {
        // An empty path means either not built yet or a failed build; a failed build is tried
        // again on the next call.
        if (m_deb.isEmpty())
            m_deb = package("DEB", "fernpult_*.deb");
        return m_deb;
    }

private slots:
    void debianPackageDependsOnWhatTheProgramLoads()
    {
        const QString deb = debianPackage();
        QVERIFY(!deb.isEmpty());
        // dpkg-deb --field prints only the value of the named control field.
        const std::optional<QByteArray> depends = run("dpkg-deb", {"--field", deb, "Depends"});
        QVERIFY(depends);
        for (const char *name : {"libqt6webenginewidgets6", "libqt6widgets6", "libqt6core6", "qt6-translations-l10n"})
            QVERIFY2(depends->contains(name), name);
        // Recommends must be exactly libcapi20-3 once trimmed; a failed dpkg-deb call compares "?"
        // instead, so the test fails rather than reading an empty optional.
        QCOMPARE(run("dpkg-deb", {"--field", deb, "Recommends"}).value_or("?").trimmed(), "libcapi20-3");
    }

    void installedProgramKeepsItsFilesInTheUsersFolder()
    {
        const QString deb = debianPackage();
        QVERIFY(!deb.isEmpty());
        QTemporaryDir root;
        QVERIFY(run("dpkg-deb", {"-x", deb, root.path()}));
        const QString programFolder = root.filePath("usr/lib/fernpult");
        for (const char *path : {"usr/bin/fernpult", "usr/share/applications/de.fernpult.Fernpult.desktop",
                                 "usr/share/metainfo/de.fernpult.Fernpult.metainfo.xml",
                                 "usr/share/icons/hicolor/scalable/apps/de.fernpult.Fernpult.svg",
                                 "usr/share/icons/hicolor/48x48/apps/de.fernpult.Fernpult.png",
                                 "usr/share/doc/fernpult/copyright", "usr/share/doc/fernpult/changelog.gz",
                                 "usr/share/man/man1/fernpult.1.gz", "usr/share/man/de/man1/fernpult.1.gz"})
            QVERIFY2(QFileInfo::exists(root.filePath(path)), path);
        // With the program folder read-only, any write the program tries beside itself fails
        // instead of passing unnoticed; the listing taken next is the reference for the comparison
        // after the run.
        QVERIFY(run("chmod", {"-R", "a-w", programFolder}));
        const QStringList shipped = filesBelow(programFolder);

        RecordingHttpServer box;
        QVERIFY(box.listen());
        QTemporaryDir home;
        // XDG_DATA_HOME is set to home/daten below, so daten/fernpult is the program's data folder
        // under it, and the configuration goes there.
        const QString data = home.filePath("daten/fernpult");
        QVERIFY(QDir().mkpath(data));
        ConfigValues values;
        values.boxip = box.boxAddress();
        QVERIFY(ConfigFile::WriteConfigFile(data + "/config.ini", values, false));

        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the program's GUI start without a display.
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("HOME", home.path());
        environment.insert("XDG_DATA_HOME", home.filePath("daten"));
        program.setProcessEnvironment(environment);
        // The /sndmsg start sends one message and ends, which keeps the run short and leaves a
        // request on the box to check.
        program.start(root.filePath("usr/bin/fernpult"), {"/sndmsg", "aus dem Paket"});
        QVERIFY(box.waitForRequests(1, 30000));
        QTRY_COMPARE_WITH_TIMEOUT(program.state(), QProcess::NotRunning, 20000);
        QCOMPARE(program.exitCode(), 0);
        // The spaces of "aus dem Paket" arrive percent-encoded as %20.
        QVERIFY(box.requestLines().contains("GET /cgi-bin/message?aus%20dem%20Paket HTTP/1.1"));

        // Nothing was written beside the program; the caller settings came to the user's folder.
        QCOMPARE(filesBelow(programFolder), shipped);
        QVERIFY(QFileInfo(data + "/rufmon.ini").isFile());
        // Write permission comes back so that the temporary folder can delete the extracted tree
        // when it goes.
        QVERIFY(run("chmod", {"-R", "u+w", root.path()}));
    }

    void debianPackageCarriesItsDocumentation()
    {
        const QString deb = debianPackage();
        QVERIFY(!deb.isEmpty());
        QTemporaryDir root;
        QVERIFY(run("dpkg-deb", {"-x", deb, root.path()}));
        const QString doc = root.filePath("usr/share/doc/fernpult");

        // A version given to project() without a changelog entry for it.
        const std::optional<QByteArray> version = run("dpkg-deb", {"--field", deb, "Version"});
        QVERIFY(version);
        // gzip -dc writes the decompressed text to standard output and leaves the file as it is.
        const std::optional<QByteArray> changelog = run("gzip", {"-dc", doc + "/changelog.gz"});
        QVERIFY(changelog);
        // The newest entry heads the changelog, so its first line must name the package's Version
        // field exactly; on failure, the first 80 bytes show what was found instead.
        QVERIFY2(changelog->startsWith("fernpult (" + version->trimmed() + ") "), changelog->left(80).constData());

        for (const char *path : {"usr/share/doc/fernpult/changelog.gz", "usr/share/man/man1/fernpult.1.gz",
                                 "usr/share/man/de/man1/fernpult.1.gz"})
            QVERIFY2(isReproducibleGzip(root.filePath(path)), path);

        // Every third-party file the copyright file names is shipped under that name.
        const QStringList patterns = copyrightFilePatterns(doc + "/copyright");
        QVERIFY(!patterns.isEmpty());
        for (const QString &pattern : patterns) {
            // The patterns are source-tree paths under data/. mid(5) drops that prefix, so a
            // pattern "data/x.png" is looked up as "x.png" directly in usr/lib/fernpult, with
            // wildcards matched by the name filter.
            QVERIFY2(pattern.startsWith(QStringLiteral("data/")), qPrintable(pattern));
            QVERIFY2(!QDir(root.filePath("usr/lib/fernpult")).entryList({pattern.mid(5)}, QDir::Files).isEmpty(),
                     qPrintable(pattern));
        }
        // -x needs the whole line to match and -q prints nothing, so only grep's exit status says
        // whether the licence line is there.
        QVERIFY(run("grep", {"-qx", "License: GPL-3.0-or-later", doc + "/copyright"}));
    }

    // What lintian's hardening checks look for, in both programs the package ships.
    void debianPackageProgramsAreHardened_data()
    {
        QTest::addColumn<QString>("program");
        // Each row gives a program's path inside the extracted package.
        QTest::newRow("fernpult") << "usr/lib/fernpult/fernpult";
        QTest::newRow("fernpult-line") << "usr/lib/fernpult/fernpult-line";
    }

    void debianPackageProgramsAreHardened()
    {
        QFETCH(QString, program);
        const QString deb = debianPackage();
        QVERIFY(!deb.isEmpty());
        QTemporaryDir root;
        // Each data row extracts the package afresh into its own temporary folder.
        QVERIFY(run("dpkg-deb", {"-x", deb, root.path()}));
        const std::optional<QByteArray> header = run("readelf", {"--file-header", root.filePath(program)});
        const std::optional<QByteArray> segments = run("readelf", {"--program-headers", root.filePath(program)});
        const std::optional<QByteArray> dynamic = run("readelf", {"--dynamic", root.filePath(program)});
        const std::optional<QByteArray> symbols = run("readelf", {"--dyn-syms", "--wide", root.filePath(program)});
        QVERIFY(header && segments && dynamic && symbols);
        // readelf names a position-independent executable's type with this text.
        QVERIFY2(header->contains("DYN (Position-Independent Executable file)"), "not PIE");
        QVERIFY2(segments->contains("GNU_RELRO"), "no RELRO");
        // GNU_RELRO together with BIND_NOW gives full RELRO: every symbol is resolved at load time
        // and the relocated part is then made read-only.
        QVERIFY2(dynamic->contains("BIND_NOW"), "no bind-now");
        // __stack_chk_fail is imported only when stack-protector code was compiled in.
        QVERIFY2(symbols->contains("__stack_chk_fail"), "no stack protector");
        // _FORTIFY_SOURCE turns a call into its checked __*_chk form where the
        // compiler knows the buffer's size; a program that imports functions
        // glibc can check but not a single checked one was built without it.
        QStringList checkable, checked;
        const QRegularExpression undefined(QStringLiteral(R"(\sUND\s+(\w+)@)"));
        for (auto match = undefined.globalMatch(QString::fromLatin1(*symbols)); match.hasNext();) {
            const QString name = match.next().captured(1);
            const bool isChecked = name.startsWith(u"__") && name.endsWith(u"_chk");
            // Drops the leading "__" and the trailing "_chk": "__printf_chk" has 12 characters,
            // and mid(2, 6) gives "printf".
            const QString function = isChecked ? name.mid(2, name.size() - 6) : name;
            // Names not on the list, the memory functions among them, count neither way.
            if (FortifiedFunctions.contains(function))
                (isChecked ? checked : checkable) << function;
        }
        // Passes when no checkable function is imported or at least one checked form is; on
        // failure, the unchecked imports are listed.
        QVERIFY2(checkable.isEmpty() || !checked.isEmpty(), qPrintable(checkable.join(u' ')));
    }

    void portableArchiveIsNotMarkedInstalled()
    {
        // This runs cpack again with the TGZ generator into the same folder; the pattern matches
        // only the archive.
        const QString archive = package("TGZ", "fernpult-*.tar.gz");
        QVERIFY(!archive.isEmpty());
        const std::optional<QByteArray> listing = run("tar", {"-tzf", archive});
        QVERIFY(listing);
        // Some entry's path must end in /fernpult, the program inside the archive's folder.
        QVERIFY(listing->contains("/fernpult\n"));
        // No entry may have fernpult.installed anywhere in its path.
        QVERIFY(!listing->contains("fernpult.installed"));
        QVERIFY(listing->contains("/LICENSE\n"));
        // No share/ tree: the archive keeps its files in its own folder rather than in the
        // installed layout.
        QVERIFY(!listing->contains("share/"));
    }
};

// The tests run with a QCoreApplication, so this process needs no display.
QTEST_GUILESS_MAIN(TestPackage)
#include "tst_package.moc"
