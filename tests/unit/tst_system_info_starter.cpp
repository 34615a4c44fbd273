// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/program/system_info_starter.h"
#include "fake_registry.h"
#include "recording_program_starter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Tests SystemInfoStarter::StartSysInfo against a fake registry and a starter that records each
// command line instead of running it. The first way starts the program path stored under InfoKey
// as given, without checking that the file exists. Only when that value is missing does the second
// way read a folder from LocationKey, and then it starts the expected file in that folder only if
// the file is there. A failed first start is not followed by the second way, and every start asks
// for a normal window with focus. GetKeyValue is tested for how it fills or clears its output.
const QString InfoKey = u"SOFTWARE\\Microsoft\\Shared Tools\\MSINFO"_s;
const QString LocationKey = u"SOFTWARE\\Microsoft\\Shared Tools Location"_s;

} // namespace

class TestSystemInfoStarter : public QObject
{
    Q_OBJECT

private slots:
    void startSysInfo_data();
    void startSysInfo();
    void getKeyValue();
};

// "<dir>" in a value stands for a fresh temporary directory.
void TestSystemInfoStarter::startSysInfo_data()
{
    // A null string leaves the value out of the registry, whereas an empty string would still be
    // stored.
    QTest::addColumn<QString>("pathValue");     // null: no value
    QTest::addColumn<QString>("locationValue"); // null: no value
    QTest::addColumn<bool>("createMsinfo32");
    QTest::addColumn<bool>("startSucceeds");
    QTest::addColumn<bool>("expectedResult");
    QTest::addColumn<QStringList>("expectedStarts");

    const QString noValue;
    QTest::newRow("first way, path started without looking for the file")
        << u"/nicht/vorhanden/Program Files/msinfo32.exe"_s << noValue << false << true << true
        << QStringList{u"/nicht/vorhanden/Program Files/msinfo32.exe"_s};
    QTest::newRow("first way wins over the second")
        << u"/usr/bin/hardinfo"_s << u"<dir>"_s << true << true << true << QStringList{u"/usr/bin/hardinfo"_s};
    QTest::newRow("first way fails to start: no second try")
        << u"/usr/bin/hardinfo"_s << u"<dir>"_s << true << false << false << QStringList{u"/usr/bin/hardinfo"_s};
    // A trailing zero character stored with the value is dropped before the start.
    QTest::newRow("first way with a stored terminating zero")
        << u"/usr/bin/hardinfo"_s + QChar(0) << noValue << false << true << true << QStringList{u"/usr/bin/hardinfo"_s};
    QTest::newRow("second way with the file present")
        << noValue << u"<dir>"_s << true << true << true << QStringList{u"<dir>/MSINFO32.EXE"_s};
    QTest::newRow("second way, file present but start fails")
        << noValue << u"<dir>"_s << true << false << false << QStringList{u"<dir>/MSINFO32.EXE"_s};
    // Without the file in the folder nothing is started and the result is false, even though a
    // start would have succeeded.
    QTest::newRow("second way without the file") << noValue << u"<dir>"_s << false << true << false << QStringList{};
    QTest::newRow("neither value") << noValue << noValue << false << true << false << QStringList{};
}

void TestSystemInfoStarter::startSysInfo()
{
    QFETCH(QString, pathValue);
    QFETCH(QString, locationValue);
    QFETCH(bool, createMsinfo32);
    QFETCH(bool, startSucceeds);
    QFETCH(bool, expectedResult);
    QFETCH(QStringList, expectedStarts);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The folder is put into native form, the same form used in the registry value and the
    // expected command lines.
    const QString dirPath = QDir::toNativeSeparators(dir.path());
    if (createMsinfo32) {
        // An empty file is enough for the second way to start it.
        QFile file(dir.filePath(u"MSINFO32.EXE"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    FakeRegistry registry;
    if (!pathValue.isNull())
        registry.setText(Registry::Root::LocalMachine, InfoKey, u"PATH"_s, pathValue);
    if (!locationValue.isNull())
        registry.setText(Registry::Root::LocalMachine, LocationKey, u"MSINFO"_s,
                         locationValue.replace(u"<dir>"_s, dirPath));
    RecordingProgramStarter starter;
    // Every recorded start returns this result.
    starter.result = startSucceeds;

    QCOMPARE(SystemInfoStarter::StartSysInfo(registry, starter), expectedResult);
    expectedStarts.replaceInStrings(u"<dir>"_s, dirPath);
    QStringList started;
    for (const RecordingProgramStarter::Start &start : std::as_const(starter.started)) {
        started.append(start.commandLine);
        // Each start must ask for a normal window with focus.
        QCOMPARE(start.hint, ProgramStarter::ShowHint::NormalWithFocus);
    }
    QCOMPARE(started, expectedStarts);
}

void TestSystemInfoStarter::getKeyValue()
{
    FakeRegistry registry;
    registry.setText(Registry::Root::LocalMachine, InfoKey, u"PATH"_s, u"C:\\Programme\\msinfo32.exe"_s);

    QString value = u"vorher"_s;
    // A found value overwrites whatever value held before.
    QVERIFY(SystemInfoStarter::GetKeyValue(registry, Registry::Root::LocalMachine, InfoKey, u"PATH"_s, value));
    QCOMPARE(value, u"C:\\Programme\\msinfo32.exe"_s);

    value = u"vorher"_s;
    // The name "Path" is not found in the fake registry, which stored "PATH", and the output is
    // emptied instead of being left as it was.
    QVERIFY(!SystemInfoStarter::GetKeyValue(registry, Registry::Root::LocalMachine, InfoKey, u"Path"_s, value));
    QVERIFY(value.isEmpty());
}

QTEST_GUILESS_MAIN(TestSystemInfoStarter)
#include "tst_system_info_starter.moc"
