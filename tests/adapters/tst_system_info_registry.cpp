// SPDX-License-Identifier: GPL-3.0-or-later
#include "adapters/system_info_registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The key the adapter answers for; the tests read the value name "PATH" under it and expect the
// full path of a located program, while other names under it give nothing.
const QString InfoKey = u"SOFTWARE\\Microsoft\\Shared Tools\\MSINFO"_s;

// Writes a one-line shell script and returns false at the first failing step, so a QVERIFY around
// it reports a broken setup. Owner read and write bits are always set; execute bits for owner,
// group and others only when executable is true.
bool createProgram(const QString &path, bool executable = true)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // write() returns the number of bytes written; anything but the 10 bytes of the shebang line
    // counts as a failure.
    if (file.write("#!/bin/sh\n") != 10)
        return false;
    file.close();
    // Without the execute bits the file still exists, but the lookup must skip it, as the "cannot
    // run" row expects.
    QFileDevice::Permissions permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (executable)
        permissions |= QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    return file.setPermissions(permissions);
}

} // namespace

class TestSystemInfoRegistry : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void systemInfoProgram_data();
    void systemInfoProgram();
    void otherValuesAreMissing_data();
    void otherValuesAreMissing();

private:
    QByteArray m_savedPath;
    std::unique_ptr<QTemporaryDir> m_first;
    std::unique_ptr<QTemporaryDir> m_second;
};

void TestSystemInfoRegistry::init()
{
    // Saved before PATH is replaced so that cleanup() can restore it after each row.
    m_savedPath = qgetenv("PATH");
    m_first = std::make_unique<QTemporaryDir>();
    m_second = std::make_unique<QTemporaryDir>();
    // Both directories must exist, or the PATH built below would name directories that are not
    // there.
    QVERIFY(m_first->isValid() && m_second->isValid());
    // Only the two directories of the test are searched.
    qputenv("PATH", QFile::encodeName(m_first->path() + QDir::listSeparator() + m_second->path()));
}

// Runs after every row: PATH comes back, and resetting the pointers deletes both temporary
// directories with the programs made in them, so each row starts from two empty directories.
void TestSystemInfoRegistry::cleanup()
{
    qputenv("PATH", m_savedPath);
    m_first.reset();
    m_second.reset();
}

void TestSystemInfoRegistry::systemInfoProgram_data()
{
    QTest::addColumn<QStringList>("inFirst");
    QTest::addColumn<QStringList>("inSecond");
    QTest::addColumn<QStringList>("notExecutable");
    QTest::addColumn<QString>("expected"); // "first/NAME" or "second/NAME"; empty: nothing

    QTest::newRow("none installed") << QStringList{} << QStringList{} << QStringList{} << QString();
    QTest::newRow("only the system monitor")
        << QStringList{} << QStringList{u"gnome-system-monitor"_s} << QStringList{} << u"second/gnome-system-monitor"_s;
    // The preference between names outranks directory order: hardinfo in the later directory beats
    // kinfocenter in the earlier one.
    QTest::newRow("hardinfo preferred even from a later directory")
        << QStringList{u"kinfocenter"_s} << QStringList{u"hardinfo"_s} << QStringList{} << u"second/hardinfo"_s;
    // Both programs sit in one directory, and kinfocenter wins although it is created after
    // xfce4-about.
    QTest::newRow("kde before xfce") << QStringList{u"xfce4-about"_s, u"kinfocenter"_s} << QStringList{}
                                     << QStringList{} << u"first/kinfocenter"_s;
    // hardinfo lacks the execute bits, so the next program in preference, xfce4-about, is
    // reported.
    QTest::newRow("a file that cannot run is skipped") << QStringList{u"hardinfo"_s, u"xfce4-about"_s} << QStringList{}
                                                       << QStringList{u"hardinfo"_s} << u"first/xfce4-about"_s;
    QTest::newRow("unrelated programs do not count")
        << QStringList{u"msinfo32"_s, u"top"_s} << QStringList{} << QStringList{} << QString();
}

void TestSystemInfoRegistry::systemInfoProgram()
{
    QFETCH(QStringList, inFirst);
    QFETCH(QStringList, inSecond);
    QFETCH(QStringList, notExecutable);
    QFETCH(QString, expected);

    // A name listed in notExecutable is created without execute bits, whichever directory it goes
    // into.
    for (const QString &name : inFirst)
        QVERIFY(createProgram(m_first->filePath(name), !notExecutable.contains(name)));
    for (const QString &name : inSecond)
        QVERIFY(createProgram(m_second->filePath(name), !notExecutable.contains(name)));

    const std::optional<QString> value =
        SystemInfoRegistry().readText(Registry::Root::LocalMachine, InfoKey, u"PATH"_s);
    // An empty expectation means that no program qualifies: the value must be absent, not merely
    // empty.
    if (expected.isEmpty()) {
        QVERIFY(!value);
        return;
    }
    QVERIFY(value);
    // "first/" has 6 characters and "second/" has 7, so mid() strips the prefix: "second/hardinfo"
    // gives "hardinfo", looked up in the second directory.
    const QString expectedPath =
        expected.startsWith(u"first/") ? m_first->filePath(expected.mid(6)) : m_second->filePath(expected.mid(7));
    QCOMPARE(*value, expectedPath);
    // The adapter must report the full path, not just the name it found on PATH.
    QVERIFY(QDir::isAbsolutePath(*value));
}

void TestSystemInfoRegistry::otherValuesAreMissing_data()
{
    QTest::addColumn<QString>("keyName");
    QTest::addColumn<QString>("valueName");

    // "Path" differs from "PATH" only in case, and it still reads as missing.
    QTest::newRow("other value name") << InfoKey << u"Path"_s;
    QTest::newRow("location key") << u"SOFTWARE\\Microsoft\\Shared Tools Location"_s << u"MSINFO"_s;
}

void TestSystemInfoRegistry::otherValuesAreMissing()
{
    QFETCH(QString, keyName);
    QFETCH(QString, valueName);
    // A program that would be found for "PATH" is installed, so a missing value can only come from
    // the key or value name, not from an empty search.
    QVERIFY(createProgram(m_first->filePath(u"hardinfo"_s)));
    QVERIFY(!SystemInfoRegistry().readText(Registry::Root::LocalMachine, keyName, valueName));
}

QTEST_GUILESS_MAIN(TestSystemInfoRegistry)
#include "tst_system_info_registry.moc"
