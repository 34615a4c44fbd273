// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/program/autostart_entry.h"
#include "test_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using State = AutostartEntry::State;

// Registering State lets it serve as a QTest data column and be compared by QCOMPARE.
Q_DECLARE_METATYPE(AutostartEntry::State)

namespace {

// The program path that the entries are written for and that stateOf compares against.
const QString Program = u"/usr/lib/fernpult/fernpult"_s;

// A minimal application entry that differs only in its Exec value, for cases that turn on Exec
// alone.
QByteArray entryWithExec(const QByteArray &exec)
{
    return "[Desktop Entry]\nType=Application\nName=Fernpult\nExec=" + exec + "\n";
}

// true only when the file opened and every byte was written.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // "<missing>" lets a missing file fail a comparison with a clear value, which an empty file
    // would not give.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

class TestAutostartEntry : public QObject
{
    Q_OBJECT

private slots:
    void folder_data();
    void folder();
    void text();
    void execLine_data();
    void execLine();
    void stateOfEntry_data();
    void stateOfEntry();

    void enableWritesAndDisableRemoves();
    void enableMakesTheFolder();
    void enableReplacesOurSwitchedOffEntry();
    void foreignFileIsLeftAlone();
    void otherFilesInTheFolderStay();
    void enableThatCannotWriteSaysWhy_data();
    void enableThatCannotWriteSaysWhy();
};

// The home folder is fixed at /home/anna, so only XDG_CONFIG_HOME varies between rows.
void TestAutostartEntry::folder_data()
{
    QTest::addColumn<QString>("xdgConfigHome");
    QTest::addColumn<QString>("expected");

    // With nothing set, the folder is .config/autostart under the home folder.
    QTest::newRow("unset") << QString() << u"/home/anna/.config/autostart"_s;
    QTest::newRow("set") << u"/srv/conf"_s << u"/srv/conf/autostart"_s;
    QTest::newRow("set with trailing slash") << u"/srv/conf/"_s << u"/srv/conf/autostart"_s;
    // A relative XDG_CONFIG_HOME falls back to the home folder, as if it were unset.
    QTest::newRow("relative is ignored") << u"conf"_s << u"/home/anna/.config/autostart"_s;
}

void TestAutostartEntry::folder()
{
    QFETCH(QString, xdgConfigHome);
    QFETCH(QString, expected);
    QCOMPARE(AutostartEntry::folderFor(xdgConfigHome, u"/home/anna"_s), expected);
}

// Checks the entry byte for byte, including the order of its six keys, and the file name it is
// stored under.
void TestAutostartEntry::text()
{
    QCOMPARE(AutostartEntry::text(Program), QByteArray("[Desktop Entry]\n"
                                                       "Type=Application\n"
                                                       "Name=Fernpult\n"
                                                       "Exec=/usr/lib/fernpult/fernpult\n"
                                                       "Icon=de.fernpult.Fernpult\n"
                                                       "X-GNOME-Autostart-enabled=true\n"));
    QCOMPARE(AutostartEntry::FileName, u"de.fernpult.Fernpult.desktop"_s);
}

// How a program path is written after Exec=, and that the desktop's reading
// of that line gives the same path back.
void TestAutostartEntry::execLine_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("exec");

    // A path without special characters is written as it is, with no quotes.
    QTest::newRow("plain") << u"/opt/fernpult/fernpult"_s << QByteArray("/opt/fernpult/fernpult");
    QTest::newRow("blank") << u"/home/anna/Meine Programme/fernpult"_s
                           << QByteArray("\"/home/anna/Meine Programme/fernpult\"");
    // Inside quotes a double quote gets a backslash, and the key file's string escape doubles that
    // backslash: the file holds two backslashes and then the quote.
    QTest::newRow("double quote") << u"/opt/a\"b/fernpult"_s << QByteArray("\"/opt/a\\\\\"b/fernpult\"");
    // A single quote only needs the surrounding double quotes.
    QTest::newRow("single quote") << u"/opt/Anna's/fernpult"_s << QByteArray("\"/opt/Anna's/fernpult\"");
    // The quoting's backslash and the string's own escape: four for one.
    QTest::newRow("backslash") << u"/opt/a\\b/fernpult"_s << QByteArray("\"/opt/a\\\\\\\\b/fernpult\"");
    // $ and ` are escaped in the same way as a double quote, two backslashes each in the file.
    QTest::newRow("dollar and backquote")
        << u"/opt/$HOME`x`/fernpult"_s << QByteArray("\"/opt/\\\\$HOME\\\\`x\\\\`/fernpult\"");
    // % is doubled because it starts a field code; on its own it needs no quotes.
    QTest::newRow("percent alone") << u"/opt/100%/fernpult"_s << QByteArray("/opt/100%%/fernpult");
    // The blank forces quotes, and the % is still doubled, so %f is not read as a field code.
    QTest::newRow("percent looking like a field code")
        << u"/opt/%f dir/fernpult"_s << QByteArray("\"/opt/%%f dir/fernpult\"");
    // These characters only need the quotes, not escapes.
    QTest::newRow("shell characters") << u"/opt/a;b&c|d(e)*?#~<>/fernpult"_s
                                      << QByteArray("\"/opt/a;b&c|d(e)*?#~<>/fernpult\"");
    // Line break and tab are written as the two-character escapes \n and \t, so the entry keeps
    // one line per key.
    QTest::newRow("line break and tab") << u"/opt/a\nb\tc/fernpult"_s << QByteArray("\"/opt/a\\nb\\tc/fernpult\"");
    // Non-ASCII letters are written as UTF-8 without quotes.
    QTest::newRow("umlaut") << u"/home/jürgen/fernpult"_s << QByteArray("/home/j\xc3\xbcrgen/fernpult");
}

void TestAutostartEntry::execLine()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, exec);

    const QByteArray text = AutostartEntry::text(path);
    const QByteArray line = "\nExec=" + exec + "\n";
    // The leading and trailing line breaks make sure the whole Exec value is matched, not just a
    // part of a longer line.
    QVERIFY2(text.contains(line), text.constData());
    // One line per key, whatever the path holds.
    QCOMPARE(text.count('\n'), 6);
    // Reading the value back must give the exact path, and stateOf must then recognise the entry
    // as this program's.
    QCOMPARE(AutostartEntry::execProgram(QString::fromUtf8(exec)), path);
    QCOMPARE(AutostartEntry::stateOf(text, path), State::Enabled);
}

void TestAutostartEntry::stateOfEntry_data()
{
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<State>("expected");

    QTest::newRow("ours") << AutostartEntry::text(Program) << State::Enabled;
    // The program is recognised by its file name alone, even without a path and with arguments
    // after it.
    QTest::newRow("program by name only, with arguments") << entryWithExec("fernpult --flag %U") << State::Enabled;
    // A different path to a file of the same name still counts as this program.
    QTest::newRow("another copy of the program") << entryWithExec("/home/anna/bin/fernpult") << State::Enabled;
    // Blanks around the equals sign and CR LF line ends do not stop a key from being read.
    QTest::newRow("blanks around the equals sign, CR LF")
        << QByteArray("[Desktop Entry]\r\nType = Application\r\nExec = /usr/lib/fernpult/fernpult\r\n")
        << State::Enabled;
    // X-GNOME-Autostart-enabled=false gives Disabled, not Foreign.
    QTest::newRow("switched off by the desktop")
        << AutostartEntry::text(Program).replace("enabled=true", "enabled=false") << State::Disabled;
    QTest::newRow("hidden") << AutostartEntry::text(Program) + "Hidden=true\n" << State::Disabled;
    // Hidden=true alone gives Disabled, even without Type or Exec.
    QTest::newRow("hidden without Exec") << QByteArray("[Desktop Entry]\nHidden=true\n") << State::Disabled;
    QTest::newRow("hidden false") << AutostartEntry::text(Program) + "Hidden=false\n" << State::Enabled;
    // Only keys of the [Desktop Entry] group count.
    QTest::newRow("keys of another group do not count")
        << AutostartEntry::text(Program) + "[Desktop Action Aus]\nHidden=true\nX-GNOME-Autostart-enabled=false\n"
        << State::Enabled;
    // A line starting with # is skipped, not read as Hidden=true.
    QTest::newRow("comment is no key") << entryWithExec(Program.toUtf8()) + "#Hidden=true\n" << State::Enabled;
    QTest::newRow("another program") << entryWithExec("/usr/bin/fernpult-helper") << State::Foreign;
    QTest::newRow("program name inside another's arguments")
        << entryWithExec("/usr/bin/env fernpult") << State::Foreign;
    // A Type other than Application makes the entry foreign even when Exec names the program.
    QTest::newRow("not an application") << QByteArray("[Desktop Entry]\nType=Link\nExec=/usr/lib/fernpult/fernpult\n")
                                        << State::Foreign;
    QTest::newRow("no Exec") << QByteArray("[Desktop Entry]\nType=Application\n") << State::Foreign;
    // Keys before any group header do not belong to [Desktop Entry].
    QTest::newRow("keys outside the group")
        << QByteArray("Type=Application\nExec=/usr/lib/fernpult/fernpult\n") << State::Foreign;
    // Empty content counts as Foreign, not Absent.
    QTest::newRow("empty") << QByteArray() << State::Foreign;
}

void TestAutostartEntry::stateOfEntry()
{
    QFETCH(QByteArray, entry);
    QFETCH(State, expected);
    QCOMPARE(AutostartEntry::stateOf(entry, Program), expected);
}

void TestAutostartEntry::enableWritesAndDisableRemoves()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The blank in the path shows that enable writes the quoted form that text() produces.
    const AutostartEntry entry(dir.path(), u"/opt/Mein Fernpult/fernpult"_s);
    QCOMPARE(entry.filePath(), dir.filePath(u"de.fernpult.Fernpult.desktop"_s));
    // Absent means no file at the entry's path.
    QCOMPARE(entry.state(), State::Absent);

    const AutostartEntry::Result enabled = entry.enable();
    QVERIFY(enabled.done);
    QVERIFY(enabled.reason.isEmpty());
    QCOMPARE(readFile(entry.filePath()), AutostartEntry::text(u"/opt/Mein Fernpult/fernpult"_s));
    QCOMPARE(entry.state(), State::Enabled);
    // Nothing but the entry: no temporary file left beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{AutostartEntry::FileName});

    QVERIFY(entry.disable().done);
    QVERIFY(!QFileInfo::exists(entry.filePath()));
    QCOMPARE(entry.state(), State::Absent);
    // Once more with nothing there is no failure.
    QVERIFY(entry.disable().done);
}

void TestAutostartEntry::enableMakesTheFolder()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Because a config folder is given, folderFor does not use the home folder /nowhere; enable
    // must create config/autostart itself.
    const QString folder = AutostartEntry::folderFor(dir.filePath(u"config"_s), u"/nowhere"_s);
    const AutostartEntry entry(folder, Program);
    QVERIFY(entry.enable().done);
    QCOMPARE(readFile(dir.filePath(u"config/autostart/de.fernpult.Fernpult.desktop"_s)), AutostartEntry::text(Program));
}

void TestAutostartEntry::enableReplacesOurSwitchedOffEntry()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const AutostartEntry entry(dir.path(), Program);
    // An entry with only Hidden=true is this program's and Disabled, so enable may overwrite it.
    QVERIFY(writeFile(entry.filePath(), "[Desktop Entry]\nHidden=true\n"));
    QCOMPARE(entry.state(), State::Disabled);
    QVERIFY(entry.enable().done);
    QCOMPARE(readFile(entry.filePath()), AutostartEntry::text(Program));
    QCOMPARE(entry.state(), State::Enabled);
}

void TestAutostartEntry::foreignFileIsLeftAlone()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const AutostartEntry entry(dir.path(), Program);
    const QByteArray foreign = entryWithExec("/usr/bin/anderes-programm");
    QVERIFY(writeFile(entry.filePath(), foreign));
    QCOMPARE(entry.state(), State::Foreign);

    const AutostartEntry::Result enabled = entry.enable();
    QVERIFY(!enabled.done);
    // The refusal names the other program, so the user learns why nothing changed.
    QVERIFY(enabled.reason.contains(u"anderen Programm"));
    // disable reports done on a foreign entry but leaves its bytes as they were.
    QVERIFY(entry.disable().done);
    QCOMPARE(readFile(entry.filePath()), foreign);

    // A folder of our name is nobody's entry either.
    QVERIFY(QFile::remove(entry.filePath()));
    // A folder at the entry's path, with content, must also count as Foreign.
    QVERIFY(QDir().mkpath(entry.filePath() + u"/inhalt"_s));
    QCOMPARE(entry.state(), State::Foreign);
    QVERIFY(!entry.enable().done);
    QVERIFY(entry.disable().done);
    // The folder and its content survive disable.
    QVERIFY(QFileInfo::exists(entry.filePath() + u"/inhalt"_s));
}

void TestAutostartEntry::otherFilesInTheFolderStay()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // An entry for the same program under another file name is not looked at: state stays Absent,
    // and enable and disable leave that file alone.
    const QByteArray other = entryWithExec(Program.toUtf8());
    QVERIFY(writeFile(dir.filePath(u"fernpult.desktop"_s), other));
    const AutostartEntry entry(dir.path(), Program);
    QCOMPARE(entry.state(), State::Absent);
    QVERIFY(entry.enable().done);
    QVERIFY(entry.disable().done);
    QCOMPARE(readFile(dir.filePath(u"fernpult.desktop"_s)), other);
}

void TestAutostartEntry::enableThatCannotWriteSaysWhy_data()
{
    // Two ways enable cannot write: the folder cannot be made, or the file cannot be written in
    // full.
    QTest::addColumn<bool>("folderIsAFile");
    QTest::newRow("autostart is a file") << true;
    QTest::newRow("disk full") << false;
}

void TestAutostartEntry::enableThatCannotWriteSaysWhy()
{
    QFETCH(bool, folderIsAFile);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath(u"autostart"_s);
    const AutostartEntry entry(folder, Program);
    AutostartEntry::Result enabled;
    if (folderIsAFile) {
        // A plain file where the autostart folder belongs; enable must fail and leave that file
        // unchanged.
        QVERIFY(writeFile(folder, "kein Ordner"));
        enabled = entry.enable();
        QCOMPARE(readFile(folder), QByteArray("kein Ordner"));
    } else {
        QVERIFY(QDir().mkpath(folder));
        // 16 bytes is less than the entry's text, so the write fails; FileSizeLimit ignores
        // SIGXFSZ, so the failure is an error and does not end the test.
        const FileSizeLimit limit(16);
        QVERIFY(limit.isSet());
        // The limit is lifted when the else block ends, before the checks below touch any files.
        enabled = entry.enable();
    }
    QVERIFY(!enabled.done);
    QVERIFY(!enabled.reason.isEmpty());
    // A failed enable leaves no entry behind, so the state is Absent again.
    QCOMPARE(entry.state(), State::Absent);
    // Nothing half written: no entry and no temporary file.
    if (!folderIsAFile)
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{});
}

QTEST_GUILESS_MAIN(TestAutostartEntry)
#include "tst_autostart_entry.moc"
