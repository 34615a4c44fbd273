// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/box/equipment_settings_file.h"
#include "core/box/equipment_settings_store.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

using Source = EquipmentSettings::CallSource;
using Box = EquipmentSettings::BoxType;
using BadValue = EquipmentSettingsFile::BadValue;

// Lets EquipmentSettings be a data column and be compared by QTEST.
Q_DECLARE_METATYPE(EquipmentSettings)

namespace {

// The entry read() reports when the file is not UTF-8 text: its first three fields are left
// default and only the kind is set.
const BadValue NotUtf8Text{{}, {}, {}, BadValue::Kind::NotUtf8Text};

// Produces UTF-16 little-endian bytes, with or without a byte order mark. These are files the
// reader must refuse as not being UTF-8.
QByteArray utf16(const QString &text, bool byteOrderMark)
{
    QStringEncoder encoder(QStringEncoder::Utf16LE,
                           byteOrderMark ? QStringEncoder::Flag::WriteBom : QStringEncoder::Flag::Default);
    return encoder(text);
}

} // namespace

// Each test writes bytes to fernpult.ini in a temporary directory, reads them through
// EquipmentSettingsFile or EquipmentSettingsStore, and mostly checks afterwards that the file's
// bytes have not changed.
class TestEquipmentSettingsFile : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString path() const { return m_dir.filePath(QStringLiteral("fernpult.ini")); }
    // A failing QVERIFY here returns only from this helper. The caller goes on, but the test is
    // still recorded as failed.
    void writeFile(const QByteArray &bytes)
    {
        QFile file(path());
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    }
    static QByteArray readFile(const QString &path)
    {
        QFile file(path);
        // Returns empty bytes when the file cannot be opened, so a missing file compares equal to
        // an empty one.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    // QTest calls init before every test function and every data row, so each one starts with no
    // file.
    void init() { QFile::remove(path()); }

    void missingFileMeansTodaysBehaviour()
    {
        // The file is absent: the defaults apply, nothing is reported, and reading does not create
        // the file.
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

        // The fields are given in this order: call source, address, type of box 1, type of box 2.
        QTest::newRow("everything") << QByteArray("[Anrufquelle]\nArt=fritzbox\nAdresse=192.0.2.1:1012\n"
                                                  "[Box1]\nTyp=enigma2\n[Box2]\nTyp=enigma1\n")
                                    << EquipmentSettings{Source::Fritzbox, "192.0.2.1:1012", Box::Enigma2, Box::Enigma1}
                                    << QList<BadValue>{};
        // Comments after ";" on a value line are dropped, CR LF line ends are read, and the type
        // is matched without regard to case ("Enigma2").
        QTest::newRow("comments as in the documentation")
            << QByteArray("[Anrufquelle]\r\nArt=ncid          ; capi (default) | fritzbox | ncid\r\n"
                          "Adresse=localhost          ; host or host:port\r\n[Box2]\r\nTyp=Enigma2\r\n")
            << EquipmentSettings{Source::Ncid, "localhost", Box::Enigma1, Box::Enigma2} << QList<BadValue>{};
        QTest::newRow("missing keys keep defaults")
            << QByteArray("[Box1]\nTyp=enigma2\n") << EquipmentSettings{Source::Capi, "", Box::Enigma2, Box::Enigma1}
            << QList<BadValue>{};
        // Each unknown value is reported as the key, the value as read, and the fallback that is
        // used. QSettings reads "a,b" as a list, which is reported joined as "a, b".
        QTest::newRow("unknown values fall back")
            << QByteArray("[Anrufquelle]\nArt=sip\n[Box1]\nTyp=enigma3\n[Box2]\nTyp=a,b\n") << EquipmentSettings{}
            << QList<BadValue>{{"Anrufquelle/Art", "sip", "capi"},
                               {"Box1/Typ", "enigma3", "enigma1"},
                               {"Box2/Typ", "a, b", "enigma1"}};
        // The optional fifth field, the notice shown on the PC, is set from [Anzeige]/AmPC.
        QTest::newRow("the PC's notice") << QByteArray("[Anzeige]\nAmPC=Benachrichtigung\n")
                                         << EquipmentSettings{Source::Capi, "", Box::Enigma1, Box::Enigma1,
                                                              EquipmentSettings::PcNotice::Notification}
                                         << QList<BadValue>{};
        QTest::newRow("both notices") << QByteArray("[Anzeige]\nAmPC=beides\n")
                                      << EquipmentSettings{Source::Capi, "", Box::Enigma1, Box::Enigma1,
                                                           EquipmentSettings::PcNotice::Both}
                                      << QList<BadValue>{};
        QTest::newRow("unknown notice") << QByteArray("[Anzeige]\nAmPC=blinken\n") << EquipmentSettings{}
                                        << QList<BadValue>{{"Anzeige/AmPC", "blinken", "fenster"}};
        // A port above 65535 makes the whole address unusable: it is left empty, and the report
        // names no fallback.
        QTest::newRow("bad address") << QByteArray("[Anrufquelle]\nArt=fritzbox\nAdresse=fritz.box:99999\n")
                                     << EquipmentSettings{Source::Fritzbox, "", Box::Enigma1, Box::Enigma1}
                                     << QList<BadValue>{{"Anrufquelle/Adresse", "fritz.box:99999", ""}};
        // The length of 20 is given so that the embedded NUL byte is kept. The result is the
        // defaults plus a single NotUtf8Text entry.
        QTest::newRow("not an ini file at all") << QByteArray("\x00\x01\xff\xfe garbage\n=\n[[[\n", 20)
                                                << EquipmentSettings{} << QList<BadValue>{NotUtf8Text};
    }
    void reads()
    {
        QFETCH(QByteArray, text);
        writeFile(text);
        const auto read = EquipmentSettingsFile::read(path());
        // QTEST compares each value with the data column of the named row.
        QTEST(read.settings, "settings");
        QTEST(read.badValues, "badValues");
        // Reading never rewrites the user's file.
        QCOMPARE(readFile(path()), text);
    }

    // What QSettings would read as garbage or merge without a word is told
    // once, in the message shown at start; the file stays as it is.
    void faultyFilesAreReportedOnce_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<EquipmentSettings>("settings");
        QTest::addColumn<QString>("report");

        // Expected start-up text for any file that is not UTF-8; it also names the defaults in
        // use.
        const QString notText =
            "Die Datei fernpult.ini ist keine Textdatei in UTF-8. Das Programm liest sie nicht und verwendet die "
            "Voreinstellungen: Anrufquelle „capi“, Typ von Box 1 und Box 2 „enigma1“.\n\n"
            "Die Datei bleibt unverändert.";
        // Builds the report for repeated entries, with one line per finding in the order given.
        const auto repeated = [](const QStringList &lines) {
            return "Die Datei fernpult.ini enthält Angaben mehrmals:\n\n" + lines.join('\n') +
                   "\n\nDie Datei bleibt unverändert.";
        };
        const QString box1Twice = "Der Abschnitt [Box1] steht mehrmals in der Datei; seine Einträge gelten zusammen, "
                                  "und von einem Schlüssel, der mehrmals darin steht, gilt der letzte Wert.";
        const QString good = "[Anrufquelle]\r\nArt=fritzbox\r\nAdresse=192.0.2.1\r\n[Box1]\r\nTyp=enigma2\r\n";
        const EquipmentSettings goodSettings{Source::Fritzbox, "192.0.2.1", Box::Enigma2, Box::Enigma1};

        QTest::newRow("good file") << good.toUtf8() << goodSettings << QString();
        // A UTF-8 byte order mark and an umlaut in a comment are both accepted.
        QTest::newRow("UTF-8 with byte order mark and umlauts")
            << "\xEF\xBB\xBF; Gerät im Flur\n" + good.toUtf8() << goodSettings << QString();
        // The 29 bytes are a 10-byte binary header followed by a valid section. Nothing from that
        // section is applied.
        QTest::newRow("binary") << QByteArray("\x7F"
                                              "ELF\x02\x01\x01\x00\x00\x00[Box1]\nTyp=enigma2\n",
                                              29)
                                << EquipmentSettings{} << notText;
        QTest::newRow("UTF-16 LE with byte order mark") << utf16(good, true) << EquipmentSettings{} << notText;
        QTest::newRow("UTF-16 LE without byte order mark") << utf16(good, false) << EquipmentSettings{} << notText;
        QTest::newRow("Windows-1252 umlaut")
            << "; Ger\xE4t im Flur\n" + good.toUtf8() << EquipmentSettings{} << notText;
        // A UTF-8 lead byte with no continuation byte at the end of the file makes the whole file
        // refused.
        QTest::newRow("UTF-8 sequence cut off at the end")
            << good.toUtf8() + "; Ger\xC3" << EquipmentSettings{} << notText;
        // A single NUL byte, even after a good line, is enough to refuse the file.
        QTest::newRow("NUL after a good line")
            << QByteArray("[Box1]\nTyp=enigma2\0\n", 20) << EquipmentSettings{} << notText;

        // "[ Box1 ]" with blanks inside the brackets counts as the same section as [Box1]. The two
        // parts are merged, and the value set in between still applies.
        QTest::newRow("section twice") << QByteArray(
                                              "[Box1]\nTyp=enigma2\n[Anrufquelle]\nArt=ncid\n[ Box1 ]\n; nichts mehr\n")
                                       << EquipmentSettings{Source::Ncid, "", Box::Enigma2, Box::Enigma1}
                                       << repeated({box1Twice});
        // Blanks around "=" do not make a different key, so this is a duplicate and the last value
        // wins.
        QTest::newRow("key twice, the last one used")
            << QByteArray("[Box1]\nTyp=enigma1\nTyp = enigma2\n")
            << EquipmentSettings{Source::Capi, "", Box::Enigma2, Box::Enigma1}
            << repeated({"Der Schlüssel Box1/Typ steht mehrmals in der Datei; es gilt der letzte Wert „enigma2“."});
        // Three occurrences give a single line, which names the value that applies.
        QTest::newRow("key three times, told once")
            << QByteArray("[Box2]\nTyp=enigma2\nTyp=enigma1\nTyp=enigma2\n")
            << EquipmentSettings{Source::Capi, "", Box::Enigma1, Box::Enigma2}
            << repeated({"Der Schlüssel Box2/Typ steht mehrmals in der Datei; es gilt der letzte Wert „enigma2“."});
        // The repeated section is reported first and the key repeated across its two parts second.
        QTest::newRow("key in both parts of a section")
            << QByteArray("[Box1]\nTyp=enigma2\n[Box2]\nTyp=enigma2\n[Box1]\nTyp=enigma1\n")
            << EquipmentSettings{Source::Capi, "", Box::Enigma1, Box::Enigma2}
            << repeated({box1Twice,
                         "Der Schlüssel Box1/Typ steht mehrmals in der Datei; es gilt der letzte Wert „enigma1“."});
        // The unknown-value part of the report comes before the repeated-entries part, and both
        // end with a single closing sentence.
        QTest::newRow("unknown last value told both ways")
            << QByteArray("[Anrufquelle]\nArt=ncid\nArt=sip\n") << EquipmentSettings{}
            << "Die Datei fernpult.ini enthält Werte, die das Programm nicht kennt:\n\n"
               "Anrufquelle/Art = „sip“: unbekannter Wert, verwendet wird „capi“.\n\n"
               "Die Datei fernpult.ini enthält Angaben mehrmals:\n\n"
               "Der Schlüssel Anrufquelle/Art steht mehrmals in der Datei; es gilt der letzte Wert „sip“.\n\n"
               "Die Datei bleibt unverändert.";
        // Keys before the first section and those under [general], in any case, all belong to the
        // same section. The report names the spelling that came last.
        QTest::newRow("General in any case is the part before the first section")
            << QByteArray("Notiz=a\n[general]\nNotiz=b\n[GENERAL]\n") << EquipmentSettings{}
            << repeated({"Der Schlüssel Notiz steht mehrmals in der Datei; es gilt der letzte Wert „b“.",
                         "Der Abschnitt [GENERAL] steht mehrmals in der Datei; seine Einträge gelten zusammen, und "
                         "von einem Schlüssel, der mehrmals darin steht, gilt der letzte Wert."});
        // QSettings tells sections and keys apart by case.
        QTest::newRow("names that differ in case")
            << QByteArray("[Box1]\nTyp=enigma2\nTYP=enigma1\n[box1]\nTyp=enigma1\n")
            << EquipmentSettings{Source::Capi, "", Box::Enigma2, Box::Enigma1} << QString();
        // A commented line, a comment after a value, a quoted value spanning lines and a line
        // continued with a backslash each hide a "Typ=" that must not count as a duplicate.
        QTest::newRow("comments, quotes and continued lines")
            << QByteArray("[Box1]\n;Typ=enigma1\nTyp=enigma2 ; Typ=enigma1\nNotiz=\"a\nTyp=b\"\nText=a\\\nTyp=c\n")
            << EquipmentSettings{Source::Capi, "", Box::Enigma2, Box::Enigma1} << QString();
    }
    void faultyFilesAreReportedOnce()
    {
        QFETCH(QByteArray, text);
        QFETCH(EquipmentSettings, settings);
        QFETCH(QString, report);
        writeFile(text);

        // As at start: the store reads the file, the main window shows the text.
        EquipmentSettingsStore store(path());
        // load returns the bad values, and a report is built only when there are some, as the main
        // window does.
        const QList<BadValue> badValues = store.load();
        QCOMPARE(store.settings(), settings);
        QCOMPARE(badValues.isEmpty() ? QString() : EquipmentSettingsFile::badValuesText("fernpult.ini", badValues),
                 report);
        QCOMPARE(readFile(path()), text);
    }

    // Sections that write does not know are kept, and a bracketed IPv6 address with a port
    // survives the write and the read back.
    void writesAndKeepsForeignKeys()
    {
        writeFile("[Anrufquelle]\nArt=capi\n[Eigenes]\nNotiz=bleibt\n");
        const EquipmentSettings settings{Source::Ncid, "[::1]:3334", Box::Enigma2, Box::Enigma2,
                                         EquipmentSettings::PcNotice::Both};
        QVERIFY(EquipmentSettingsFile::write(path(), settings));
        const auto read = EquipmentSettingsFile::read(path());
        QCOMPARE(read.settings, settings);
        QVERIFY(read.badValues.isEmpty());
        QVERIFY(readFile(path()).contains("Notiz=bleibt"));
    }

    void fileThatIsNoIniIsNotRewritten_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("a line that is no INI")
            << QByteArray("[Anrufquelle]\nArt=fritzbox\n[Kaputt\x03\nAdresse=x\n[Box1]\nTyp=enigma2\n");
        // QSettings would read this one without a fault, and write it anew as UTF-8.
        QTest::newRow("Windows-1252") << QByteArray("[Anrufquelle]\nArt=fritzbox\nAdresse=m\xFC"
                                                    "nchen.box\n");
        QTest::newRow("UTF-16") << utf16("[Anrufquelle]\nArt=fritzbox\n", true);
    }
    void fileThatIsNoIniIsNotRewritten()
    {
        QFETCH(QByteArray, text);
        writeFile(text);
        // write returns false and leaves every byte as it was when the existing file cannot be
        // read as an INI file.
        QVERIFY(!EquipmentSettingsFile::write(path(), EquipmentSettings{}));
        QCOMPARE(readFile(path()), text);
    }

    void writeFailureIsReported()
    {
        // A file where the folder should be: no rights needed to make it fail.
        QFile blocker(m_dir.filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // A path below a regular file cannot be created, so the write fails no matter what rights
        // the user has.
        QVERIFY(
            !EquipmentSettingsFile::write(m_dir.filePath(QStringLiteral("blocker/fernpult.ini")), EquipmentSettings{}));
    }

    void badValuesText()
    {
        // Each bad value takes one line, and an empty fallback reads "kein Wert".
        QCOMPARE(
            EquipmentSettingsFile::badValuesText(QStringLiteral("fernpult.ini"), {{"Anrufquelle/Art", "sip", "capi"},
                                                                                  {"Anrufquelle/Adresse", "a b", ""}}),
            QStringLiteral("Die Datei fernpult.ini enthält Werte, die das Programm nicht kennt:\n\n"
                           "Anrufquelle/Art = „sip“: unbekannter Wert, verwendet wird „capi“.\n"
                           "Anrufquelle/Adresse = „a b“: unbekannter Wert, verwendet wird kein Wert.\n\n"
                           "Die Datei bleibt unverändert."));
    }

    // Without a port, the default depends on the source: 1012 for the call monitor and 3333 for
    // ncid. Brackets around IPv6 are removed, and a bare IPv6 address is taken whole as the host.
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
        // The invalid forms are an empty address, a missing host, port 0 or above 65535, a
        // non-numeric port, blanks or a line break inside, an unclosed bracket and anything after
        // a closing bracket.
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
        // Host and port are compared only when parsing succeeded, since there is no value
        // otherwise.
        if (valid) {
            QTEST(parsed->host, "host");
            QTEST(int(parsed->port), "port");
        }
    }
};

// Runs without a GUI application object. The moc include is needed for the Q_OBJECT class in this
// .cpp file.
QTEST_GUILESS_MAIN(TestEquipmentSettingsFile)
#include "tst_equipment_settings_file.moc"
