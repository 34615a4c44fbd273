#include "core/box/equipment_settings_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using Source = EquipmentSettings::CallSource;
using Box = EquipmentSettings::BoxType;
using BadValue = EquipmentSettingsFile::BadValue;

Q_DECLARE_METATYPE(EquipmentSettings)

class TestEquipmentSettingsFile : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString path() const { return m_dir.filePath(QStringLiteral("fernpult.ini")); }
    void writeFile(const QByteArray &bytes)
    {
        QFile file(path());
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    }
    static QByteArray readFile(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    void init() { QFile::remove(path()); }

    void missingFileMeansTodaysBehaviour()
    {
        const auto read = EquipmentSettingsFile::read(path());
        QCOMPARE(read.settings, EquipmentSettings{});
        QVERIFY(read.badValues.isEmpty());
        QVERIFY(!QFile::exists(path()));
    }

    void reads_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<EquipmentSettings>("settings");
        QTest::addColumn<QList<BadValue>>("badValues");

        QTest::newRow("everything") << QByteArray("[Anrufquelle]\nArt=fritzbox\nAdresse=192.0.2.1:1012\n"
                                                  "[Box1]\nTyp=enigma2\n[Box2]\nTyp=enigma1\n")
                                    << EquipmentSettings{Source::Fritzbox, "192.0.2.1:1012", Box::Enigma2, Box::Enigma1}
                                    << QList<BadValue>{};
        QTest::newRow("comments as in the documentation")
            << QByteArray("[Anrufquelle]\r\nArt=ncid          ; capi (default) | fritzbox | ncid\r\n"
                          "Adresse=localhost          ; host or host:port\r\n[Box2]\r\nTyp=Enigma2\r\n")
            << EquipmentSettings{Source::Ncid, "localhost", Box::Enigma1, Box::Enigma2} << QList<BadValue>{};
        QTest::newRow("missing keys keep defaults")
            << QByteArray("[Box1]\nTyp=enigma2\n") << EquipmentSettings{Source::Capi, "", Box::Enigma2, Box::Enigma1}
            << QList<BadValue>{};
        QTest::newRow("unknown values fall back")
            << QByteArray("[Anrufquelle]\nArt=sip\n[Box1]\nTyp=enigma3\n[Box2]\nTyp=a,b\n") << EquipmentSettings{}
            << QList<BadValue>{{"Anrufquelle/Art", "sip", "capi"},
                               {"Box1/Typ", "enigma3", "enigma1"},
                               {"Box2/Typ", "a, b", "enigma1"}};
        QTest::newRow("bad address") << QByteArray("[Anrufquelle]\nArt=fritzbox\nAdresse=fritz.box:99999\n")
                                     << EquipmentSettings{Source::Fritzbox, "", Box::Enigma1, Box::Enigma1}
                                     << QList<BadValue>{{"Anrufquelle/Adresse", "fritz.box:99999", ""}};
        QTest::newRow("not an ini file at all")
            << QByteArray("\x00\x01\xff\xfe garbage\n=\n[[[\n", 20) << EquipmentSettings{} << QList<BadValue>{};
    }
    void reads()
    {
        QFETCH(QByteArray, text);
        writeFile(text);
        const auto read = EquipmentSettingsFile::read(path());
        QTEST(read.settings, "settings");
        QTEST(read.badValues, "badValues");
        // Reading never rewrites the user's file.
        QCOMPARE(readFile(path()), text);
    }

    void writesAndKeepsForeignKeys()
    {
        writeFile("[Anrufquelle]\nArt=capi\n[Eigenes]\nNotiz=bleibt\n");
        const EquipmentSettings settings{Source::Ncid, "[::1]:3334", Box::Enigma2, Box::Enigma2};
        QVERIFY(EquipmentSettingsFile::write(path(), settings));
        const auto read = EquipmentSettingsFile::read(path());
        QCOMPARE(read.settings, settings);
        QVERIFY(read.badValues.isEmpty());
        QVERIFY(readFile(path()).contains("Notiz=bleibt"));
    }

    void fileThatIsNoIniIsNotRewritten()
    {
        const QByteArray text = "[Anrufquelle]\nArt=fritzbox\n[Kaputt\x03\nAdresse=x\n[Box1]\nTyp=enigma2\n";
        writeFile(text);
        QVERIFY(!EquipmentSettingsFile::write(path(), EquipmentSettings{}));
        QCOMPARE(readFile(path()), text);
    }

    void writeFailureIsReported()
    {
        // A file where the folder should be: no rights needed to make it fail.
        QFile blocker(m_dir.filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QVERIFY(
            !EquipmentSettingsFile::write(m_dir.filePath(QStringLiteral("blocker/fernpult.ini")), EquipmentSettings{}));
    }

    void badValuesText()
    {
        QCOMPARE(
            EquipmentSettingsFile::badValuesText(QStringLiteral("fernpult.ini"), {{"Anrufquelle/Art", "sip", "capi"},
                                                                                  {"Anrufquelle/Adresse", "a b", ""}}),
            QStringLiteral("Die Datei fernpult.ini enthält Werte, die das Programm nicht kennt:\n\n"
                           "Anrufquelle/Art = „sip“: unbekannter Wert, verwendet wird „capi“.\n"
                           "Anrufquelle/Adresse = „a b“: unbekannter Wert, verwendet wird kein Wert.\n\n"
                           "Die Datei bleibt unverändert."));
    }

    void sourceAddress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("source");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::newRow("host, call monitor") << "fritz.box" << int(Source::Fritzbox) << true << "fritz.box" << 1012;
        QTest::newRow("host, ncid") << "192.0.2.7" << int(Source::Ncid) << true << "192.0.2.7" << 3333;
        QTest::newRow("host and port") << "127.0.0.1:5000" << int(Source::Ncid) << true << "127.0.0.1" << 5000;
        QTest::newRow("ipv6") << "[::1]" << int(Source::Ncid) << true << "::1" << 3333;
        QTest::newRow("ipv6 and port") << "[::1]:1" << int(Source::Fritzbox) << true << "::1" << 1;
        QTest::newRow("bare ipv6 is a host") << "fe80::1" << int(Source::Fritzbox) << true << "fe80::1" << 1012;
        QTest::newRow("blanks around") << "  fritz.box  " << int(Source::Fritzbox) << true << "fritz.box" << 1012;
        QTest::newRow("empty") << "" << int(Source::Fritzbox) << false << "" << 0;
        QTest::newRow("port only") << ":1012" << int(Source::Fritzbox) << false << "" << 0;
        QTest::newRow("port 0") << "fritz.box:0" << int(Source::Fritzbox) << false << "" << 0;
        QTest::newRow("port too big") << "fritz.box:65536" << int(Source::Fritzbox) << false << "" << 0;
        QTest::newRow("port not a number") << "fritz.box:abc" << int(Source::Fritzbox) << false << "" << 0;
        QTest::newRow("blank inside") << "fritz box" << int(Source::Fritzbox) << false << "" << 0;
        QTest::newRow("line break") << "fritz.box\n:1" << int(Source::Fritzbox) << false << "" << 0;
        QTest::newRow("open bracket") << "[::1" << int(Source::Fritzbox) << false << "" << 0;
        QTest::newRow("junk after bracket") << "[::1]x" << int(Source::Fritzbox) << false << "" << 0;
    }
    void sourceAddress()
    {
        QFETCH(QString, address);
        QFETCH(int, source);
        QFETCH(bool, valid);
        const auto parsed = SourceAddress::parse(address, Source(source));
        QCOMPARE(parsed.has_value(), valid);
        if (valid) {
            QTEST(parsed->host, "host");
            QTEST(int(parsed->port), "port");
        }
    }
};

QTEST_GUILESS_MAIN(TestEquipmentSettingsFile)
#include "tst_equipment_settings_file.moc"
