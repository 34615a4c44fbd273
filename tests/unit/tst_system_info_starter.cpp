#include "core/program/system_info_starter.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString InfoKey = u"SOFTWARE\\Microsoft\\Shared Tools\\MSINFO"_s;
const QString LocationKey = u"SOFTWARE\\Microsoft\\Shared Tools Location"_s;

class MapRegistry final : public Registry
{
public:
    std::optional<QString> readText(Root root, const QString &keyName, const QString &valueName) const override
    {
        if (root != Root::LocalMachine)
            return std::nullopt;
        const auto it = values.constFind(keyName + u'|' + valueName);
        if (it == values.constEnd())
            return std::nullopt;
        return *it;
    }
    QMap<QString, QString> values; // "key|value" -> text
};

class RecordingStarter final : public ProgramStarter
{
public:
    bool start(const QString &commandLine, ShowHint hint, bool) override
    {
        commandLines.append(commandLine);
        hints.append(hint);
        return result;
    }
    QStringList commandLines;
    QList<ShowHint> hints;
    bool result = true;
};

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
    QTest::addColumn<QString>("pathValue");     // null: no value
    QTest::addColumn<QString>("locationValue"); // null: no value
    QTest::addColumn<bool>("createMsinfo32");
    QTest::addColumn<bool>("startSucceeds");
    QTest::addColumn<bool>("expectedResult");
    QTest::addColumn<QStringList>("expectedStarts");

    const QString noValue;
    const QString sep = QDir::separator();
    QTest::newRow("first way, path started without looking for the file")
        << u"/nicht/vorhanden/Program Files/msinfo32.exe"_s << noValue << false << true << true
        << QStringList{u"/nicht/vorhanden/Program Files/msinfo32.exe"_s};
    QTest::newRow("first way wins over the second")
        << u"/usr/bin/hardinfo"_s << u"<dir>"_s << true << true << true << QStringList{u"/usr/bin/hardinfo"_s};
    QTest::newRow("first way fails to start: no second try")
        << u"/usr/bin/hardinfo"_s << u"<dir>"_s << true << false << false << QStringList{u"/usr/bin/hardinfo"_s};
    QTest::newRow("first way with a stored terminating zero")
        << u"/usr/bin/hardinfo"_s + QChar(0) << noValue << false << true << true << QStringList{u"/usr/bin/hardinfo"_s};
    QTest::newRow("second way with the file present")
        << noValue << u"<dir>"_s << true << true << true << QStringList{u"<dir>"_s + sep + u"MSINFO32.EXE"_s};
    QTest::newRow("second way, file present but start fails")
        << noValue << u"<dir>"_s << true << false << false << QStringList{u"<dir>"_s + sep + u"MSINFO32.EXE"_s};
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
    const QString dirPath = QDir::toNativeSeparators(dir.path());
    if (createMsinfo32) {
        QFile file(dir.filePath(u"MSINFO32.EXE"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    MapRegistry registry;
    if (!pathValue.isNull())
        registry.values.insert(InfoKey + u"|PATH"_s, pathValue);
    if (!locationValue.isNull())
        registry.values.insert(LocationKey + u"|MSINFO"_s, locationValue.replace(u"<dir>"_s, dirPath));
    RecordingStarter starter;
    starter.result = startSucceeds;

    QCOMPARE(SystemInfoStarter::StartSysInfo(registry, starter), expectedResult);
    expectedStarts.replaceInStrings(u"<dir>"_s, dirPath);
    QCOMPARE(starter.commandLines, expectedStarts);
    for (ProgramStarter::ShowHint hint : std::as_const(starter.hints))
        QCOMPARE(hint, ProgramStarter::ShowHint::NormalWithFocus);
}

void TestSystemInfoStarter::getKeyValue()
{
    MapRegistry registry;
    registry.values.insert(InfoKey + u"|PATH"_s, u"C:\\Programme\\msinfo32.exe"_s);

    QString value = u"vorher"_s;
    QVERIFY(SystemInfoStarter::GetKeyValue(registry, Registry::Root::LocalMachine, InfoKey, u"PATH"_s, value));
    QCOMPARE(value, u"C:\\Programme\\msinfo32.exe"_s);

    value = u"vorher"_s;
    QVERIFY(!SystemInfoStarter::GetKeyValue(registry, Registry::Root::LocalMachine, InfoKey, u"Path"_s, value));
    QVERIFY(value.isEmpty());
}

QTEST_GUILESS_MAIN(TestSystemInfoStarter)
#include "tst_system_info_starter.moc"
