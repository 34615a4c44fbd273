// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/callerid/capi/call_decoder.h"
#include "core/callerid/capi/diagnostic_files.h"
#include "core/callerid/handling/call_text.h"
#include "core/files/text_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The body of a CONNECT_IND: PLCI, CIP value, then the number area.
QByteArray body(const QByteArray &area, quint32 plci = 0x0100)
{
    // The PLCI goes in least significant byte first, so 0x04030201 becomes the bytes 01 02 03 04.
    // decodesNumbers then checks that the decoder puts them back in this order.
    QByteArray bytes;
    for (int i = 0; i < 4; ++i)
        bytes.append(char((plci >> (8 * i)) & 0xFF));
    // Two CIP bytes follow the four PLCI bytes, so the number area always starts at offset 6.
    // hostileLengths relies on this when it compares numberArea with body.mid(6, 100).
    bytes.append("\x10\x00", 2);
    return bytes + area;
}

QByteArray called(const QByteArray &digits)
{
    // The length byte counts the 0x81 octet plus the digits. So called("4711") gives 05 81 '4' '7'
    // '1' '1', which is the L1 of 5 the rows expect.
    return char(digits.size() + 1) + QByteArray("\x81") + digits;
}

QByteArray calling(quint8 o3, quint8 o3a, const QByteArray &digits)
{
    // The length counts octet 3, octet 3a and the digits. Ten digits give 12, which is the L2 of
    // most rows; one digit gives 3.
    return char(digits.size() + 2) + QByteArray(1, char(o3)) + QByteArray(1, char(o3a)) + digits;
}

QByteArray readRaw(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as an empty array, so a missing file fails the comparison
    // instead of stopping the test.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Each slot ending in _data adds columns and named rows. QTest runs the slot of the same name once
// per row, and that slot fetches the values by column name.
class TestCallDecoder : public QObject
{
    Q_OBJECT

private slots:
    void dec2bin_data()
    {
        QTest::addColumn<qint64>("number");
        QTest::addColumn<QString>("text");
        // The output has at least eight digits, padded with zeros in front: 5 gives "00000101" and
        // 256 gives nine digits. The last positive row is 2^31 - 1 with 31 ones; from 2^31 on, the
        // text is "Too big".
        QTest::newRow("0") << qint64(0) << "00000000";
        QTest::newRow("1") << qint64(1) << "00000001";
        QTest::newRow("5") << qint64(5) << "00000101";
        QTest::newRow("national 0x21") << qint64(0x21) << "00100001";
        QTest::newRow("international 0x11") << qint64(0x11) << "00010001";
        QTest::newRow("128") << qint64(128) << "10000000";
        QTest::newRow("255") << qint64(255) << "11111111";
        QTest::newRow("256") << qint64(256) << "100000000";
        QTest::newRow("300") << qint64(300) << "100101100";
        QTest::newRow("2^31 - 1") << qint64(0x7FFFFFFF) << QString(31, u'1');
        QTest::newRow("2^31") << (qint64(1) << 31) << "Too big";
        QTest::newRow("2^40") << (qint64(1) << 40) << "Too big";
        QTest::newRow("-1") << qint64(-1) << "00000001";
        QTest::newRow("-2") << qint64(-2) << "00000000";
    }
    void dec2bin()
    {
        QFETCH(qint64, number);
        QFETCH(QString, text);
        // The leading :: calls the free function, not this slot of the same name. The same holds
        // for msnText and reasonText below.
        QCOMPARE(::dec2bin(number), text);
    }

    void decodesNumbers_data()
    {
        QTest::addColumn<QByteArray>("area");
        QTest::addColumn<QString>("calledmsn");
        QTest::addColumn<QString>("callernr");
        QTest::addColumn<int>("L1");
        QTest::addColumn<int>("L2");

        const QByteArray msn = called("4711");
        const QByteArray digits = "3012345678";
        // Octet 3 decides the prefix. 0x21 adds "0" and 0x11 adds "00" to "3012345678". With 0x41
        // or 0x01 the digits stand alone.
        QTest::newRow("national") << msn + calling(0x21, 0x80, digits) << "4711"
                                  << "03012345678" << 5 << 12;
        QTest::newRow("international") << msn + calling(0x11, 0x80, digits) << "4711"
                                       << "003012345678" << 5 << 12;
        QTest::newRow("subscriber") << msn + calling(0x41, 0x80, digits) << "4711"
                                    << "3012345678" << 5 << 12;
        QTest::newRow("type of number 0") << msn + calling(0x01, 0x80, digits) << "4711"
                                          << "3012345678" << 5 << 12;
        // When digits are present, the restricted mark 0xA0 in octet 3a does not hide them; the
        // national prefix is still added.
        QTest::newRow("national, number restricted but sent") << msn + calling(0x21, 0xA0, digits) << "4711"
                                                              << "03012345678" << 5 << 12;
        QTest::newRow("one digit") << msn + calling(0x21, 0x80, "7") << "4711"
                                   << "07" << 5 << 3;

        // A zero length for the called number leaves calledmsn empty. The calling number's length
        // byte then sits at offset 1, and the number still decodes.
        QTest::newRow("no called number") << QByteArray(1, 0) + calling(0x21, 0x80, digits) << ""
                                          << "03012345678" << 0 << 12;
        // A called structure that holds only the 0x81 octet gives L1 1 and an empty MSN.
        QTest::newRow("called number structure without digits")
            << QByteArray("\x01\x81", 2) + calling(0x21, 0x80, digits) << ""
            << "03012345678" << 1 << 12;

        QTest::newRow("length 0") << msn + QByteArray(1, 0) << "4711"
                                  << "???" << 5 << 0;
        QTest::newRow("length 0, national byte after it") << msn + QByteArray("\x00\x21", 2) << "4711"
                                                          << "???" << 5 << 0;
        QTest::newRow("length 0, international byte after it") << msn + QByteArray("\x00\x11", 2) << "4711"
                                                               << "???" << 5 << 0;

        // With no digits and octet 3a 0xA0, the rows expect "Unbekannt" when octet 3 is zero or
        // its low four bits are 1. Other values give "HideCode" followed by octet 3 in decimal
        // after two spaces: 0x20 gives "HideCode  32" and 0x18 gives "HideCode  24".
        QTest::newRow("restricted, ISDN plan") << msn + calling(0x01, 0xA0, {}) << "4711"
                                               << "Unbekannt" << 5 << 2;
        QTest::newRow("restricted, octet 3 zero") << msn + calling(0x00, 0xA0, {}) << "4711"
                                                  << "Unbekannt" << 5 << 2;
        QTest::newRow("restricted, national, other plan") << msn + calling(0x20, 0xA0, {}) << "4711"
                                                          << "HideCode  32" << 5 << 2;
        QTest::newRow("restricted, subscriber, other plan") << msn + calling(0x40, 0xA0, {}) << "4711"
                                                            << "HideCode  64" << 5 << 2;
        QTest::newRow("restricted, international, other plan") << msn + calling(0x18, 0xA0, {}) << "4711"
                                                               << "HideCode  24" << 5 << 2;
        QTest::newRow("restricted, national, ISDN plan") << msn + calling(0x21, 0xA0, {}) << "4711"
                                                         << "Unbekannt" << 5 << 2;
        QTest::newRow("restricted, international, ISDN plan") << msn + calling(0x11, 0xA0, {}) << "4711"
                                                              << "Unbekannt" << 5 << 2;
        // Changing the low bits of octet 3a (0xA3) or clearing its top bit (0x20) does not change
        // the result for a restricted number.
        QTest::newRow("restricted, screening bits set") << msn + calling(0x01, 0xA3, {}) << "4711"
                                                        << "Unbekannt" << 5 << 2;
        QTest::newRow("restricted, extension bit clear") << msn + calling(0x01, 0x20, {}) << "4711"
                                                         << "Unbekannt" << 5 << 2;
        // For empty digits, 0x80 and 0xE0 give an empty caller, and 0xC3 gives "Unbekannt".
        QTest::newRow("presentation allowed") << msn + calling(0x01, 0x80, {}) << "4711"
                                              << "" << 5 << 2;
        QTest::newRow("presentation allowed, national") << msn + calling(0x21, 0x80, {}) << "4711"
                                                        << "" << 5 << 2;
        QTest::newRow("not available, international") << msn + calling(0x11, 0xC3, {}) << "4711"
                                                      << "Unbekannt" << 5 << 2;
        QTest::newRow("both presentation bits set") << msn + calling(0x01, 0xE0, {}) << "4711"
                                                    << "" << 5 << 2;
        // A length of 1 covers only octet 3. Octet 3a is still taken from the byte after it, so
        // 0xA0 there marks the number restricted and 0x80 allows it.
        QTest::newRow("length 1 takes octet 3a from the next byte") << msn + QByteArray("\x01\x01\xA0", 3) << "4711"
                                                                    << "Unbekannt" << 5 << 1;
        QTest::newRow("length 1, next byte allows") << msn + QByteArray("\x01\x01\x80", 3) << "4711"
                                                    << "" << 5 << 1;
    }
    void decodesNumbers()
    {
        QFETCH(QByteArray, area);
        QFETCH(QString, calledmsn);
        QFETCH(QString, callernr);
        QFETCH(int, L1);
        QFETCH(int, L2);

        // All four PLCI bytes differ, so a swapped byte order would show up in call.plci.
        const ConnectIndication call = decodeConnectInd(body(area, 0x04030201));
        QCOMPARE(call.plci, quint32(0x04030201));
        QCOMPARE(call.calledmsn, calledmsn);
        QCOMPARE(call.callernr, callernr);
        QCOMPARE(call.L1, L1);
        QCOMPARE(call.L2, L2);
        // numberArea always has 100 bytes. Its front must equal the area that was fed in;
        // everything after that is checked only by its size.
        QCOMPARE(call.numberArea.size(), 100);
        QCOMPARE(call.numberArea.left(area.size()), area.left(100));
    }

    void readsTheOctetsOfTheCallingNumber()
    {
        // o3 and o3a are stored as received: the screening bits in 0xA3 stay in o3a.
        const ConnectIndication call = decodeConnectInd(body(called("12") + calling(0x21, 0xA3, "555")));
        QCOMPARE(call.o3, 0x21);
        QCOMPARE(call.o3a, 0xA3);
    }

    // The line's bytes go into the log, the diagnostic files and the box
    // requests: whatever a number cannot hold is "?", so that it can neither
    // break a line of a file nor change a request.
    void onlyWhatANumberHoldsIsKept_data()
    {
        QTest::addColumn<QByteArray>("calledDigits");
        QTest::addColumn<QByteArray>("callerDigits");
        QTest::addColumn<QString>("calledmsn");
        QTest::addColumn<QString>("callernr");

        // The caller is always sent as national, so every expected callernr starts with "0".
        QTest::newRow("plain") << QByteArray("4711") << QByteArray("301234567") << "4711"
                               << "0301234567";
        // The literal is split so that the "1" is not swallowed into the \x1B hex escape. The
        // explicit length keeps the NUL in the caller bytes. ESC, NUL, BEL, CR and LF each become
        // one "?".
        QTest::newRow("control bytes") << QByteArray("47\x1B"
                                                     "1",
                                                     4)
                                       << QByteArray("30\0\a1\r\n", 7) << "47?1"
                                       << "030??1??";
        // On the caller side the percent signs and also the letters D and A become "?". Only the
        // digits of the escapes are kept.
        QTest::newRow("escapes stay text") << QByteArray("4711") << QByteArray("30%00%0D%0A") << "4711"
                                           << "030?00?0??0?";
        // In the called MSN the letter x stays while & and = turn into "?". On the caller side
        // each of & ? ; $ ` | becomes "?".
        QTest::newRow("request and shell characters") << QByteArray("4711&x=1") << QByteArray("30&?;$`|1") << "4711?x?1"
                                                      << "030??????1";
        // Bytes above 0x7F each become one "?". The split literal keeps "1" out of the \x80
        // escape.
        QTest::newRow("Windows-1252 letters") << QByteArray("1\xE4")
                                              << QByteArray("\x80"
                                                            "1")
                                              << "1?"
                                              << "0?1";
        // '*' and '#' are kept in the called MSN.
        QTest::newRow("markers of a line name") << QByteArray("**610#") << QByteArray("30") << "**610#"
                                                << "030";
    }
    void onlyWhatANumberHoldsIsKept()
    {
        QFETCH(QByteArray, calledDigits);
        QFETCH(QByteArray, callerDigits);
        QFETCH(QString, calledmsn);
        QFETCH(QString, callernr);

        // The caller is sent with octet 3 0x21, which is where the leading "0" of each expected
        // callernr comes from.
        const ConnectIndication call = decodeConnectInd(body(called(calledDigits) + calling(0x21, 0x80, callerDigits)));
        QCOMPARE(call.calledmsn, calledmsn);
        QCOMPARE(call.callernr, callernr);
        // The diagnostic file still shows the bytes as they came.
        QVERIFY(call.numberArea.contains(callerDigits));
    }

    // Lengths that point past the 100-byte area read up to its end; a position
    // past it reads as zero. Bytes missing from a short body read as zero.
    void hostileLengths_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("calledmsn");
        QTest::addColumn<QString>("callernr");
        QTest::addColumn<int>("L1");
        QTest::addColumn<int>("L2");
        QTest::addColumn<quint32>("plci");

        const QByteArray nines(100, '9');
        QTest::newRow("L1 255") << body(char(255) + nines.left(99)) << QString(98, u'9') << "???" << 255 << 0
                                << quint32(0x100);
        // Digits fill positions 2 to 99: 97 ones, then byte 30 as a last digit, which becomes "?".
        // The calling length would be at position 100, past the area, so it reads 0.
        QTest::newRow("L1 99, length byte inside the digits")
            << body(char(99) + QByteArray(98, '1') + char(30)) << QString(97, u'1') + u'?' << "???" << 99 << 0
            << quint32(0x100);
        QTest::newRow("L1 98, L2 in the last byte")
            << body(char(98) + QByteArray(98, '1') + char(30)) << QString(97, u'1') << "" << 98 << 30 << quint32(0x100);
        // No digit of the caller is left: no type-of-number prefix either.
        QTest::newRow("L1 97, octet 3 in the last byte") << body(char(97) + QByteArray(97, '1') + char(20) + char(0x11))
                                                         << QString(96, u'1') << "" << 97 << 20 << quint32(0x100);
        // The called number takes 3 bytes, L2 is at 3, the octets at 4 and 5, and digits fill 6 to
        // 99. This gives "0" plus 94 sevens, although L2 claims 255.
        QTest::newRow("L2 255") << body(called("1") + QByteArray("\xFF\x21\x80") + QByteArray(100, '7')) << "1"
                                << u'0' + QString(94, u'7') << 2 << 255 << quint32(0x100);
        // The body runs past the 100-byte area and octet 3 is subscriber (0x41). So only the 94
        // sevens inside the area appear, with no prefix.
        QTest::newRow("body longer than 106 bytes")
            << body(called("1") + QByteArray("\xC8\x41\x80") + QByteArray(300, '7')) << "1" << QString(94, u'7') << 2
            << 200 << quint32(0x100);
        // An empty body reads entirely as zero: PLCI 0, L1 0, L2 0.
        QTest::newRow("empty body") << QByteArray() << ""
                                    << "???" << 0 << 0 << quint32(0);
        // The single byte becomes the low byte of the PLCI, and the missing bytes read as zero,
        // giving 5.
        QTest::newRow("body of one byte") << QByteArray("\x05") << ""
                                          << "???" << 0 << 0 << quint32(5);
        // Four bytes give a whole PLCI but no CIP and no number area.
        QTest::newRow("body of four bytes") << QByteArray("\x01\x02\x03\x04") << ""
                                            << "???" << 0 << 0 << quint32(0x04030201);
        // A body with only the PLCI and CIP gives a number area of 100 zero bytes.
        QTest::newRow("body of six bytes") << body({}) << ""
                                           << "???" << 0 << 0 << quint32(0x100);
        // L1 3 reaches two positions that are past the body but inside the zero-padded area. Each
        // zero byte becomes "?".
        QTest::newRow("called number cut short")
            << body("\x03\x81") << QString(2, u'?') << "???" << 3 << 0 << quint32(0x100);
        // Octet 3a and the eight digits all lie past the body and read as zero bytes. The zero
        // digits become "?", and the national prefix "0" is still added.
        QTest::newRow("calling number cut short") << body(called("1") + QByteArray("\x0A\x21", 2)) << "1"
                                                  << u'0' + QString(8, u'?') << 2 << 10 << quint32(0x100);
    }
    void hostileLengths()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, calledmsn);
        QFETCH(QString, callernr);
        QFETCH(int, L1);
        QFETCH(int, L2);
        QFETCH(quint32, plci);

        const ConnectIndication call = decodeConnectInd(body);
        QCOMPARE(call.calledmsn, calledmsn);
        QCOMPARE(call.callernr, callernr);
        QCOMPARE(call.L1, L1);
        QCOMPARE(call.L2, L2);
        QCOMPARE(call.plci, plci);
        QCOMPARE(call.numberArea.size(), 100);
        // The stored area is the body from offset 6, padded with zeros to 100 bytes and cut there.
        QCOMPARE(call.numberArea, (body.mid(6, 100) + QByteArray(100, '\0')).left(100));
    }

    void msnText_data()
    {
        QTest::addColumn<QStringList>("msns");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QString>("calledmsn");
        QTest::addColumn<QString>("text");
        QTest::newRow("labelled") << QStringList{"4711"} << QStringList{"Büro"} << "4711"
                                  << "4711 (Büro)";
        // When several rows carry the same MSN, the label of the last matching row is used. A
        // matching row with an empty label is skipped, so the earlier label stays.
        QTest::newRow("last matching row wins")
            << QStringList{"4711", "12", "4711"} << QStringList{"Büro", "x", "Fax"} << "4711"
            << "4711 (Fax)";
        QTest::newRow("empty label is passed over") << QStringList{"4711", "4711"} << QStringList{"Büro", ""} << "4711"
                                                    << "4711 (Büro)";
        QTest::newRow("only an empty label") << QStringList{"4711"} << QStringList{""} << "4711"
                                             << "4711";
        QTest::newRow("no row") << QStringList{"4711"} << QStringList{"Büro"} << "4712"
                                << "4712";
        // Only a whole match counts: "471" does not label "4711".
        QTest::newRow("prefix is no match") << QStringList{"471"} << QStringList{"Büro"} << "4711"
                                            << "4711";
        // An empty MSN can match an empty row. The label then follows a leading space.
        QTest::newRow("empty MSN labelled") << QStringList{""} << QStringList{"Ohne"} << ""
                                            << " (Ohne)";
        // The tenth row, index 9, is searched too.
        QTest::newRow("row 10") << QStringList{"", "", "", "", "", "", "", "", "", "9"}
                                << QStringList{"", "", "", "", "", "", "", "", "", "Zehn"} << "9"
                                << "9 (Zehn)";
    }
    void msnText()
    {
        QFETCH(QStringList, msns);
        QFETCH(QStringList, labels);
        QFETCH(QString, calledmsn);
        QFETCH(QString, text);
        CallerSettings settings;
        // All ten rows are first filled with 100 to 109 as both MSN and label, so rows the test
        // does not set cannot match its MSNs. The first msns.size() rows are then overwritten.
        for (int k = 0; k < 10; ++k)
            settings.msnRows[k].msn = settings.msnRows[k].label = QString::number(100 + k);
        for (qsizetype k = 0; k < msns.size(); ++k) {
            settings.msnRows[k].msn = msns[k];
            settings.msnRows[k].label = labels[k];
        }
        QCOMPARE(::msnText(calledmsn, settings), text);
    }

    void reasonText_data()
    {
        QTest::addColumn<int>("reason");
        QTest::addColumn<QString>("text");
        // Codes with a name get their German text. Other codes are printed as signed 16-bit
        // decimals: 0x3301 gives 13057, and 0x8000 gives -32768.
        QTest::newRow("3304") << 0x3304 << "Angenommen am Computer";
        QTest::newRow("3490") << 0x3490 << "Anrufer hat aufgelegt";
        QTest::newRow("349A") << 0x349A << "Angenommen am S0-Bus";
        QTest::newRow("349F") << 0x349F << "Anruf umgeleitet";
        QTest::newRow("34E6") << 0x34E6 << "Abbruch durch VSt";
        QTest::newRow("0") << 0 << "0";
        QTest::newRow("3301") << 0x3301 << "13057";
        QTest::newRow("3491") << 0x3491 << "13457";
        QTest::newRow("7FFF") << 0x7FFF << "32767";
        QTest::newRow("8000") << 0x8000 << "-32768";
        QTest::newRow("FFFF") << 0xFFFF << "-1";
    }
    void reasonText()
    {
        QFETCH(int, reason);
        QFETCH(QString, text);
        QCOMPARE(::reasonText(quint16(reason)), text);
    }

    void composesTheCallLine()
    {
        QCOMPARE(composeCallLine("089123", "Anna Maria", "4711 (Büro)", "01.02.2024", "12:34:56"),
                 "089123 Anna Maria\t4711 (Büro)\t01.02.2024\t12:34:56");
        QCOMPARE(composeCallLine("???", "", "", "d", "t"), "??? \t\td\tt");
    }

    // Line breaks or TABs in what the line sent must not split the log line or
    // shift its fields.
    void callLineKeepsOneLineAndFiveFields()
    {
        // CR, LF and TAB inside the fields each become "?". Only the TABs the composer adds
        // remain, so the line with a fifth field appended still round-trips through TextFile as
        // one line.
        const QString line = composeCallLine("089\r\n12\t3", "A\tB", "47\n11 (Büro)", "d", "t");
        QCOMPARE(line, "089??12?3 A?B\t47?11 (Büro)\td\tt");
        QCOMPARE(TextFile::splitLines(TextFile::joinLines({line + "\tAnrufer hat aufgelegt"})).size(), 1);
    }

    void debugHoldsTheNumberArea()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("debug.txt");
        // The area mixes a length byte, CR, LF, NUL and 0xFF. This checks which bytes are written
        // raw and which are replaced.
        QByteArray area(100, '\0');
        area[0] = 5;
        area[1] = '\r';
        area[2] = '\n';
        area[3] = '\0';
        area[99] = char(0xFF);
        // A first write of 100 'x' bytes means the comparison below proves the file is replaced,
        // not appended to.
        QVERIFY(DiagnosticFiles::rewriteDebug(path, QByteArray(100, 'x')));
        QVERIFY(DiagnosticFiles::rewriteDebug(path, area));
        area[1] = '?';
        area[2] = '?';
        // CR and LF in the area become "?", while NUL and 0xFF are written raw, followed by one
        // CRLF.
        QCOMPARE(readRaw(path), area + "\r\n");
        // Writing into a directory that does not exist returns false.
        QVERIFY(!DiagnosticFiles::rewriteDebug(dir.filePath("missing/debug.txt"), area));
    }

    // debug2.txt is written whole for each call: the call's numbers, then
    // the steps its handling went through; nothing of an earlier call stays.
    void debug2HoldsTheLastCallAndItsSteps()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("debug2.txt");
        // This first write only leaves stale content for the next one to replace.
        QVERIFY(DiagnosticFiles::rewriteDebug2(path, "old", "old", 1, 1, {"stale", "and more stale lines"}));

        QVERIFY(DiagnosticFiles::rewriteDebug2(
            path, "0891234", "4711", 5, 12,
            {"1", "2", DiagnosticFiles::checkLine("0891234"), "4", "0891234 Anna\t4711 (Büro)\td\tt"}));
        // The file holds caller, MSN, L1 and L2, an empty line, then one line per step, all with
        // CRLF endings. ü is stored as the single byte 0xFC.
        QCOMPARE(readRaw(path), QByteArray("0891234\r\n4711\r\n5\r\n12\r\n\r\n1\r\n2\r\n30  8\r\n4\r\n"
                                           "0891234 Anna\t4711 (B\xFCro)\td\tt\r\n"));

        // The numbers get "?" for a line break, a step's line a blank.
        QVERIFY(DiagnosticFiles::rewriteDebug2(path, "089\r\n1\t2", "47\r11", 5, 12, {"a\r\nb"}));
        // CR, LF and TAB in the numbers each become "?". The CRLF inside a step becomes two
        // spaces.
        QCOMPARE(readRaw(path), QByteArray("089??1?2\r\n47?11\r\n5\r\n12\r\n\r\na  b\r\n"));
        // Without steps, the file ends after the empty line.
        QVERIFY(DiagnosticFiles::rewriteDebug2(path, "0891234", "4711", 5, 12));
        QCOMPARE(readRaw(path), QByteArray("0891234\r\n4711\r\n5\r\n12\r\n\r\n"));

        QVERIFY(!DiagnosticFiles::rewriteDebug2(dir.filePath("missing/debug2.txt"), "1", "2", 3, 4, {"5"}));
        // A failed write leaves no other file, hidden or not, next to debug2.txt.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"debug2.txt"});
    }

    void checkLine_data()
    {
        QTest::addColumn<QString>("callernr");
        QTest::addColumn<QString>("line");
        // The line is "3", then the first character of the number, two spaces, then the second
        // character when it is a digit and 0 otherwise. "0891234" gives "30  8", "7" gives "37
        // 0", and "" gives "3  0".
        QTest::newRow("national") << "0891234"
                                  << "30  8";
        QTest::newRow("international") << "00431"
                                       << "30  0";
        QTest::newRow("subscriber") << "12"
                                    << "31  2";
        QTest::newRow("marker") << "???"
                                << "3?  0";
        QTest::newRow("national marker") << "0ISDN Hidden"
                                         << "30  0";
        QTest::newRow("one character") << "7"
                                       << "37  0";
        QTest::newRow("empty") << ""
                               << "3  0";
    }
    void checkLine()
    {
        QFETCH(QString, callernr);
        QFETCH(QString, line);
        QCOMPARE(DiagnosticFiles::checkLine(callernr), line);
    }
};

QTEST_GUILESS_MAIN(TestCallDecoder)
#include "tst_call_decoder.moc"
