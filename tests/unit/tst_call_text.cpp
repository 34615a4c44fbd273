// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/callerid/handling/call_text.h"

#include <QTest>

namespace {

// Box 1's address and box 2's host name. Every expected request below is built from one of them.
const QString A1 = "10.0.0.1";
const QString A2 = "box2.local";

// Fills all ten MSN rows with 100 to 109 and ticks both boxes on each one. A test MSN such as 4711
// then matches only the rows a test writes it into. msgstyle starts as "1".
CallerSettings settingsWithRows()
{
    CallerSettings settings;
    settings.dboxip = A1;
    settings.dboxip2 = A2;
    settings.msgstyle = "1";
    // msnRows has ten entries, indexed 0 to 9 here; the data tables below name them 1-based as row
    // numbers.
    for (int k = 0; k < 10; ++k) {
        settings.msnRows[k].msn = QString::number(100 + k);
        settings.msnRows[k].toBox1 = 1;
        settings.msnRows[k].toBox2 = 1;
    }
    return settings;
}

} // namespace

class TestCallText : public QObject
{
    Q_OBJECT

private slots:
    void callerFilter_data()
    {
        QTest::addColumn<QString>("callernr");
        QTest::addColumn<int>("showunknown");
        QTest::addColumn<bool>("passes");
        // A plain number passes even with showunknown 0.
        QTest::newRow("number") << "0891234" << 0 << true;
        QTest::newRow("???") << "???" << 0 << false;
        QTest::newRow("??? shown") << "???" << 1 << true;
        QTest::newRow("ISDN Hidden") << "ISDN Hidden" << 0 << false;
        QTest::newRow("Unbekannt") << "Unbekannt" << 0 << false;
        QTest::newRow("Unbekannt shown") << "Unbekannt" << 1 << true;
        QTest::newRow("HideCode") << "HideCode  32" << 0 << false;
        QTest::newRow("HideCode alone") << "HideCode" << 0 << false;
        QTest::newRow("HideCode shown") << "HideCode  32" << 1 << true;
        // The match is exact and case-sensitive. A shortened HideCode, a leading 0 or 00, lower
        // case and a trailing blank all pass.
        QTest::newRow("shorter than HideCode") << "HideCod" << 0 << true;
        QTest::newRow("national ISDN Hidden") << "0ISDN Hidden" << 0 << true;
        QTest::newRow("national HideCode") << "0HideCode  32" << 0 << true;
        QTest::newRow("international ???") << "00???" << 0 << true;
        QTest::newRow("lower-case unbekannt") << "unbekannt" << 0 << true;
        QTest::newRow("ISDN Hidden with a blank after it") << "ISDN Hidden " << 0 << true;
        // An empty number is not among the refused values and passes.
        QTest::newRow("empty number") << "" << 0 << true;
    }
    void callerFilter()
    {
        QFETCH(QString, callernr);
        QFETCH(int, showunknown);
        QFETCH(bool, passes);
        // Default settings apart from showunknown, so only that field steers the result.
        CallerSettings settings;
        settings.showunknown = showunknown;
        QCOMPARE(passesCallerFilter(callernr, settings), passes);
    }

    // The called MSN must equal one row's msn exactly; neither a prefix nor a longer number
    // matches.
    void msnFilter_data()
    {
        QTest::addColumn<QStringList>("msns");
        QTest::addColumn<QString>("calledmsn");
        QTest::addColumn<bool>("passes");
        const QStringList full{"1", "2", "3", "4", "5", "6", "7", "8", "9", "4711"};
        // Row 10 and row 1 both match, so the last and first rows are searched alike.
        QTest::newRow("row 10") << full << "4711" << true;
        QTest::newRow("row 1") << full << "1" << true;
        QTest::newRow("not in the table") << full << "4712" << false;
        QTest::newRow("prefix is no match") << full << "471" << false;
        QTest::newRow("longer is no match") << full << "47110" << false;
        // An empty called MSN passes only when some row is empty, because it then equals that row.
        // With all ten rows filled it fails.
        QTest::newRow("empty MSN, every row filled") << full << "" << false;
        QTest::newRow("empty MSN, one empty row")
            << QStringList{"1", "2", "", "4", "5", "6", "7", "8", "9", "10"} << "" << true;
        // Ten empty rows match no MSN that is not empty.
        QTest::newRow("MSN, empty rows") << QStringList(10, QString()) << "4711" << false;
    }
    void msnFilter()
    {
        QFETCH(QStringList, msns);
        QFETCH(QString, calledmsn);
        QFETCH(bool, passes);
        CallerSettings settings;
        // Each list has exactly ten entries, one per row, so msns[k] is in range for every k.
        for (int k = 0; k < 10; ++k)
            settings.msnRows[k].msn = msns[k];
        // Only the msn fields are set here; the ticks keep their defaults, so they play no part in
        // this filter.
        QCOMPARE(passesMsnFilter(calledmsn, settings), passes);
    }

    void callText_data()
    {
        QTest::addColumn<QString>("callernr");
        QTest::addColumn<QString>("callername");
        QTest::addColumn<QString>("callerarea");
        QTest::addColumn<QString>("callercountry");
        QTest::addColumn<int>("showdate");
        QTest::addColumn<int>("showtime");
        QTest::addColumn<QString>("text");
        QTest::newRow("unknown caller") << "???"
                                        << ""
                                        << ""
                                        << "" << 0 << 0 << "Eingehender Anruf von ??? an 4711 (Büro)";
        // The text is "Eingehender Anruf", then " aus: " and the area if set, then the country
        // part, then " von ", then the called text after " an ". With a name, the number moves
        // into parentheses after it.
        QTest::newRow("area and name") << "0891234"
                                       << "Anna"
                                       << "München"
                                       << "" << 0 << 0
                                       << "Eingehender Anruf aus: München von Anna (0891234) an 4711 (Büro)";
        QTest::newRow("country") << "004312345"
                                 << ""
                                 << ""
                                 << "Österreich" << 0 << 0
                                 << "Eingehender Anruf Land: Österreich von 004312345 an 4711 (Büro)";
        // With both area and country set, "Land: " follows the area with no blank between them.
        // With the country alone, it follows "Anruf" after a blank.
        QTest::newRow("area and country") << "1"
                                          << ""
                                          << "A"
                                          << "L" << 0 << 0 << "Eingehender Anruf aus: ALand: L von 1 an 4711 (Büro)";
        // showdate appends " am " and the date string at the end.
        QTest::newRow("date") << "1"
                              << ""
                              << ""
                              << "" << 1 << 0 << "Eingehender Anruf von 1 an 4711 (Büro) am 01.02.2024";
        // showtime appends " um " and the time string. With both set the date comes first, as the
        // "date and time" row shows.
        QTest::newRow("time") << "1"
                              << ""
                              << ""
                              << "" << 0 << 1 << "Eingehender Anruf von 1 an 4711 (Büro) um 12:34:56";
        QTest::newRow("date and time") << "1"
                                       << "N"
                                       << ""
                                       << "" << 1 << 1
                                       << "Eingehender Anruf von N (1) an 4711 (Büro) am 01.02.2024 um 12:34:56";
        // An empty number leaves two blanks between "von" and "an"; nothing is put in its place.
        QTest::newRow("empty number") << ""
                                      << ""
                                      << ""
                                      << "" << 0 << 0 << "Eingehender Anruf von  an 4711 (Büro)";
        // The "%0A" in the name is copied as it stands, not decoded into a line break.
        QTest::newRow("line break kept") << "1"
                                         << "A%0AB"
                                         << ""
                                         << "" << 0 << 0 << "Eingehender Anruf von A%0AB (1) an 4711 (Büro)";
    }
    void callText()
    {
        QFETCH(QString, callernr);
        QFETCH(QString, callername);
        QFETCH(QString, callerarea);
        QFETCH(QString, callercountry);
        QFETCH(int, showdate);
        QFETCH(int, showtime);
        QFETCH(QString, text);
        CallerSettings settings;
        settings.showdate = showdate;
        settings.showtime = showtime;
        // Date and time arrive as ready strings; showdate and showtime only choose whether they
        // appear.
        QCOMPARE(composeCallText(callernr, callername, callerarea, callercountry, "4711 (Büro)", settings, "01.02.2024",
                                 "12:34:56"),
                 text);
    }

    // Each row alone holds the MSN, with both boxes ticked; the call text is "Anruf".
    void requestForms_data()
    {
        // Each row gives the exact request box 1 and box 2 should receive for one row number,
        // msgstyle and messageSelected.
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("msgstyle");
        QTest::addColumn<bool>("messageSelected");
        QTest::addColumn<QString>("box1");
        QTest::addColumn<QString>("box2");

        // Rows 1 to 3 give both boxes the plain form, with the text right after "message?",
        // whatever msgstyle and messageSelected are.
        QTest::newRow("row 1, msgstyle \"0\", Popup") << 1 << "0" << false << "http://10.0.0.1/cgi-bin/message?Anruf"
                                                      << "http://box2.local/cgi-bin/message?Anruf";
        QTest::newRow("row 1, msgstyle \"0\", Messagebox")
            << 1 << "0" << true << "http://10.0.0.1/cgi-bin/message?Anruf"
            << "http://box2.local/cgi-bin/message?Anruf";
        QTest::newRow("row 1, msgstyle \"1\", Popup") << 1 << "1" << false << "http://10.0.0.1/cgi-bin/message?Anruf"
                                                      << "http://box2.local/cgi-bin/message?Anruf";
        QTest::newRow("row 1, msgstyle \"1\", Messagebox")
            << 1 << "1" << true << "http://10.0.0.1/cgi-bin/message?Anruf"
            << "http://box2.local/cgi-bin/message?Anruf";
        QTest::newRow("row 1, msgstyle \"7\", Popup") << 1 << "7" << false << "http://10.0.0.1/cgi-bin/message?Anruf"
                                                      << "http://box2.local/cgi-bin/message?Anruf";
        QTest::newRow("row 1, msgstyle \"7\", Messagebox")
            << 1 << "7" << true << "http://10.0.0.1/cgi-bin/message?Anruf"
            << "http://box2.local/cgi-bin/message?Anruf";
        // For "x" and the empty msgstyle only the messagebox case is listed; "7" covers the popup
        // for values other than "0" and "1".
        QTest::newRow("row 1, msgstyle \"x\", Messagebox")
            << 1 << "x" << true << "http://10.0.0.1/cgi-bin/message?Anruf"
            << "http://box2.local/cgi-bin/message?Anruf";
        // An empty msgstyle is treated like any other value outside "0" and "1".
        QTest::newRow("row 1, msgstyle \"\", Messagebox") << 1 << "" << true << "http://10.0.0.1/cgi-bin/message?Anruf"
                                                          << "http://box2.local/cgi-bin/message?Anruf";
        QTest::newRow("row 2, msgstyle \"0\", Popup") << 2 << "0" << false << "http://10.0.0.1/cgi-bin/message?Anruf"
                                                      << "http://box2.local/cgi-bin/message?Anruf";
        QTest::newRow("row 2, msgstyle \"0\", Messagebox")
            << 2 << "0" << true << "http://10.0.0.1/cgi-bin/message?Anruf"
            << "http://box2.local/cgi-bin/message?Anruf";
        QTest::newRow("row 2, msgstyle \"1\", Popup") << 2 << "1" << false << "http://10.0.0.1/cgi-bin/message?Anruf"
                                                      << "http://box2.local/cgi-bin/message?Anruf";
        QTest::newRow("row 2, msgstyle \"1\", Messagebox")
            << 2 << "1" << true << "http://10.0.0.1/cgi-bin/message?Anruf"
            << "http://box2.local/cgi-bin/message?Anruf";
        QTest::newRow("row 2, msgstyle \"7\", Popup") << 2 << "7" << false << "http://10.0.0.1/cgi-bin/message?Anruf"
                                                      << "http://box2.local/cgi-bin/message?Anruf";
        QTest::newRow("row 2, msgstyle \"7\", Messagebox")
            << 2 << "7" << true << "http://10.0.0.1/cgi-bin/message?Anruf"
            << "http://box2.local/cgi-bin/message?Anruf";
        QTest::newRow("row 2, msgstyle \"x\", Messagebox")
            << 2 << "x" << true << "http://10.0.0.1/cgi-bin/message?Anruf"
            << "http://box2.local/cgi-bin/message?Anruf";
        QTest::newRow("row 2, msgstyle \"\", Messagebox") << 2 << "" << true << "http://10.0.0.1/cgi-bin/message?Anruf"
                                                          << "http://box2.local/cgi-bin/message?Anruf";
        QTest::newRow("row 3, msgstyle \"0\", Popup") << 3 << "0" << false << "http://10.0.0.1/cgi-bin/message?Anruf"
                                                      << "http://box2.local/cgi-bin/message?Anruf";
        QTest::newRow("row 3, msgstyle \"0\", Messagebox")
            << 3 << "0" << true << "http://10.0.0.1/cgi-bin/message?Anruf"
            << "http://box2.local/cgi-bin/message?Anruf";
        QTest::newRow("row 3, msgstyle \"1\", Popup") << 3 << "1" << false << "http://10.0.0.1/cgi-bin/message?Anruf"
                                                      << "http://box2.local/cgi-bin/message?Anruf";
        QTest::newRow("row 3, msgstyle \"1\", Messagebox")
            << 3 << "1" << true << "http://10.0.0.1/cgi-bin/message?Anruf"
            << "http://box2.local/cgi-bin/message?Anruf";
        QTest::newRow("row 3, msgstyle \"7\", Popup") << 3 << "7" << false << "http://10.0.0.1/cgi-bin/message?Anruf"
                                                      << "http://box2.local/cgi-bin/message?Anruf";
        QTest::newRow("row 3, msgstyle \"7\", Messagebox")
            << 3 << "7" << true << "http://10.0.0.1/cgi-bin/message?Anruf"
            << "http://box2.local/cgi-bin/message?Anruf";
        QTest::newRow("row 3, msgstyle \"x\", Messagebox")
            << 3 << "x" << true << "http://10.0.0.1/cgi-bin/message?Anruf"
            << "http://box2.local/cgi-bin/message?Anruf";
        QTest::newRow("row 3, msgstyle \"\", Messagebox") << 3 << "" << true << "http://10.0.0.1/cgi-bin/message?Anruf"
                                                          << "http://box2.local/cgi-bin/message?Anruf";
        // Row 4 splits. In every case box 1 gets an extra "?" before the text, while box 2 already
        // gets the style-dependent form used by rows 5 to 10.
        QTest::newRow("row 4, msgstyle \"0\", Popup") << 4 << "0" << false << "http://10.0.0.1/cgi-bin/message??Anruf"
                                                      << "http://box2.local/cgi-bin/message?message?popup=?Anruf";
        QTest::newRow("row 4, msgstyle \"0\", Messagebox")
            << 4 << "0" << true << "http://10.0.0.1/cgi-bin/message??Anruf"
            << "http://box2.local/cgi-bin/message?nmsg??Anruf";
        QTest::newRow("row 4, msgstyle \"1\", Popup") << 4 << "1" << false << "http://10.0.0.1/cgi-bin/message??Anruf"
                                                      << "http://box2.local/cgi-bin/message?popup??Anruf";
        QTest::newRow("row 4, msgstyle \"1\", Messagebox")
            << 4 << "1" << true << "http://10.0.0.1/cgi-bin/message??Anruf"
            << "http://box2.local/cgi-bin/message?message?nmsg=?Anruf";
        QTest::newRow("row 4, msgstyle \"7\", Popup") << 4 << "7" << false << "http://10.0.0.1/cgi-bin/message??Anruf"
                                                      << "http://box2.local/cgi-bin/message?popup??Anruf";
        QTest::newRow("row 4, msgstyle \"7\", Messagebox")
            << 4 << "7" << true << "http://10.0.0.1/cgi-bin/message??Anruf"
            << "http://box2.local/cgi-bin/message?popup??Anruf";
        QTest::newRow("row 4, msgstyle \"x\", Messagebox")
            << 4 << "x" << true << "http://10.0.0.1/cgi-bin/message??Anruf"
            << "http://box2.local/cgi-bin/message?popup??Anruf";
        QTest::newRow("row 4, msgstyle \"\", Messagebox") << 4 << "" << true << "http://10.0.0.1/cgi-bin/message??Anruf"
                                                          << "http://box2.local/cgi-bin/message?popup??Anruf";
        QTest::newRow("row 5, msgstyle \"0\", Popup")
            << 5 << "0" << false << "http://10.0.0.1/cgi-bin/message?message?popup=?Anruf"
            << "http://box2.local/cgi-bin/message?message?popup=?Anruf";
        QTest::newRow("row 5, msgstyle \"0\", Messagebox")
            << 5 << "0" << true << "http://10.0.0.1/cgi-bin/message?nmsg??Anruf"
            << "http://box2.local/cgi-bin/message?nmsg??Anruf";
        QTest::newRow("row 5, msgstyle \"1\", Popup")
            << 5 << "1" << false << "http://10.0.0.1/cgi-bin/message?popup??Anruf"
            << "http://box2.local/cgi-bin/message?popup??Anruf";
        QTest::newRow("row 5, msgstyle \"1\", Messagebox")
            << 5 << "1" << true << "http://10.0.0.1/cgi-bin/message?message?nmsg=?Anruf"
            << "http://box2.local/cgi-bin/message?message?nmsg=?Anruf";
        QTest::newRow("row 5, msgstyle \"7\", Popup")
            << 5 << "7" << false << "http://10.0.0.1/cgi-bin/message?popup??Anruf"
            << "http://box2.local/cgi-bin/message?popup??Anruf";
        QTest::newRow("row 5, msgstyle \"7\", Messagebox")
            << 5 << "7" << true << "http://10.0.0.1/cgi-bin/message?popup??Anruf"
            << "http://box2.local/cgi-bin/message?popup??Anruf";
        QTest::newRow("row 5, msgstyle \"x\", Messagebox")
            << 5 << "x" << true << "http://10.0.0.1/cgi-bin/message?popup??Anruf"
            << "http://box2.local/cgi-bin/message?popup??Anruf";
        QTest::newRow("row 5, msgstyle \"\", Messagebox")
            << 5 << "" << true << "http://10.0.0.1/cgi-bin/message?popup??Anruf"
            << "http://box2.local/cgi-bin/message?popup??Anruf";
        QTest::newRow("row 6, msgstyle \"0\", Popup")
            << 6 << "0" << false << "http://10.0.0.1/cgi-bin/message?message?popup=?Anruf"
            << "http://box2.local/cgi-bin/message?message?popup=?Anruf";
        QTest::newRow("row 6, msgstyle \"0\", Messagebox")
            << 6 << "0" << true << "http://10.0.0.1/cgi-bin/message?nmsg??Anruf"
            << "http://box2.local/cgi-bin/message?nmsg??Anruf";
        QTest::newRow("row 6, msgstyle \"1\", Popup")
            << 6 << "1" << false << "http://10.0.0.1/cgi-bin/message?popup??Anruf"
            << "http://box2.local/cgi-bin/message?popup??Anruf";
        QTest::newRow("row 6, msgstyle \"1\", Messagebox")
            << 6 << "1" << true << "http://10.0.0.1/cgi-bin/message?message?nmsg=?Anruf"
            << "http://box2.local/cgi-bin/message?message?nmsg=?Anruf";
        QTest::newRow("row 6, msgstyle \"7\", Popup")
            << 6 << "7" << false << "http://10.0.0.1/cgi-bin/message?popup??Anruf"
            << "http://box2.local/cgi-bin/message?popup??Anruf";
        QTest::newRow("row 6, msgstyle \"7\", Messagebox")
            << 6 << "7" << true << "http://10.0.0.1/cgi-bin/message?popup??Anruf"
            << "http://box2.local/cgi-bin/message?popup??Anruf";
        QTest::newRow("row 6, msgstyle \"x\", Messagebox")
            << 6 << "x" << true << "http://10.0.0.1/cgi-bin/message?popup??Anruf"
            << "http://box2.local/cgi-bin/message?popup??Anruf";
        QTest::newRow("row 6, msgstyle \"\", Messagebox")
            << 6 << "" << true << "http://10.0.0.1/cgi-bin/message?popup??Anruf"
            << "http://box2.local/cgi-bin/message?popup??Anruf";
        QTest::newRow("row 7, msgstyle \"0\", Popup")
            << 7 << "0" << false << "http://10.0.0.1/cgi-bin/message?message?popup=?Anruf"
            << "http://box2.local/cgi-bin/message?message?popup=?Anruf";
        QTest::newRow("row 7, msgstyle \"0\", Messagebox")
            << 7 << "0" << true << "http://10.0.0.1/cgi-bin/message?nmsg??Anruf"
            << "http://box2.local/cgi-bin/message?nmsg??Anruf";
        QTest::newRow("row 7, msgstyle \"1\", Popup")
            << 7 << "1" << false << "http://10.0.0.1/cgi-bin/message?popup??Anruf"
            << "http://box2.local/cgi-bin/message?popup??Anruf";
        QTest::newRow("row 7, msgstyle \"1\", Messagebox")
            << 7 << "1" << true << "http://10.0.0.1/cgi-bin/message?message?nmsg=?Anruf"
            << "http://box2.local/cgi-bin/message?message?nmsg=?Anruf";
        QTest::newRow("row 7, msgstyle \"7\", Popup")
            << 7 << "7" << false << "http://10.0.0.1/cgi-bin/message?popup??Anruf"
            << "http://box2.local/cgi-bin/message?popup??Anruf";
        QTest::newRow("row 7, msgstyle \"7\", Messagebox")
            << 7 << "7" << true << "http://10.0.0.1/cgi-bin/message?popup??Anruf"
            << "http://box2.local/cgi-bin/message?popup??Anruf";
        QTest::newRow("row 7, msgstyle \"x\", Messagebox")
            << 7 << "x" << true << "http://10.0.0.1/cgi-bin/message?popup??Anruf"
            << "http://box2.local/cgi-bin/message?popup??Anruf";
        QTest::newRow("row 7, msgstyle \"\", Messagebox")
            << 7 << "" << true << "http://10.0.0.1/cgi-bin/message?popup??Anruf"
            << "http://box2.local/cgi-bin/message?popup??Anruf";
        QTest::newRow("row 8, msgstyle \"0\", Popup")
            << 8 << "0" << false << "http://10.0.0.1/cgi-bin/message?message?popup=?Anruf"
            << "http://box2.local/cgi-bin/message?message?popup=?Anruf";
        QTest::newRow("row 8, msgstyle \"0\", Messagebox")
            << 8 << "0" << true << "http://10.0.0.1/cgi-bin/message?nmsg??Anruf"
            << "http://box2.local/cgi-bin/message?nmsg??Anruf";
        QTest::newRow("row 8, msgstyle \"1\", Popup")
            << 8 << "1" << false << "http://10.0.0.1/cgi-bin/message?popup??Anruf"
            << "http://box2.local/cgi-bin/message?popup??Anruf";
        QTest::newRow("row 8, msgstyle \"1\", Messagebox")
            << 8 << "1" << true << "http://10.0.0.1/cgi-bin/message?message?nmsg=?Anruf"
            << "http://box2.local/cgi-bin/message?message?nmsg=?Anruf";
        QTest::newRow("row 8, msgstyle \"7\", Popup")
            << 8 << "7" << false << "http://10.0.0.1/cgi-bin/message?popup??Anruf"
            << "http://box2.local/cgi-bin/message?popup??Anruf";
        QTest::newRow("row 8, msgstyle \"7\", Messagebox")
            << 8 << "7" << true << "http://10.0.0.1/cgi-bin/message?popup??Anruf"
            << "http://box2.local/cgi-bin/message?popup??Anruf";
        QTest::newRow("row 8, msgstyle \"x\", Messagebox")
            << 8 << "x" << true << "http://10.0.0.1/cgi-bin/message?popup??Anruf"
            << "http://box2.local/cgi-bin/message?popup??Anruf";
        QTest::newRow("row 8, msgstyle \"\", Messagebox")
            << 8 << "" << true << "http://10.0.0.1/cgi-bin/message?popup??Anruf"
            << "http://box2.local/cgi-bin/message?popup??Anruf";
        QTest::newRow("row 9, msgstyle \"0\", Popup")
            << 9 << "0" << false << "http://10.0.0.1/cgi-bin/message?message?popup=?Anruf"
            << "http://box2.local/cgi-bin/message?message?popup=?Anruf";
        QTest::newRow("row 9, msgstyle \"0\", Messagebox")
            << 9 << "0" << true << "http://10.0.0.1/cgi-bin/message?nmsg??Anruf"
            << "http://box2.local/cgi-bin/message?nmsg??Anruf";
        QTest::newRow("row 9, msgstyle \"1\", Popup")
            << 9 << "1" << false << "http://10.0.0.1/cgi-bin/message?popup??Anruf"
            << "http://box2.local/cgi-bin/message?popup??Anruf";
        QTest::newRow("row 9, msgstyle \"1\", Messagebox")
            << 9 << "1" << true << "http://10.0.0.1/cgi-bin/message?message?nmsg=?Anruf"
            << "http://box2.local/cgi-bin/message?message?nmsg=?Anruf";
        QTest::newRow("row 9, msgstyle \"7\", Popup")
            << 9 << "7" << false << "http://10.0.0.1/cgi-bin/message?popup??Anruf"
            << "http://box2.local/cgi-bin/message?popup??Anruf";
        QTest::newRow("row 9, msgstyle \"7\", Messagebox")
            << 9 << "7" << true << "http://10.0.0.1/cgi-bin/message?popup??Anruf"
            << "http://box2.local/cgi-bin/message?popup??Anruf";
        QTest::newRow("row 9, msgstyle \"x\", Messagebox")
            << 9 << "x" << true << "http://10.0.0.1/cgi-bin/message?popup??Anruf"
            << "http://box2.local/cgi-bin/message?popup??Anruf";
        QTest::newRow("row 9, msgstyle \"\", Messagebox")
            << 9 << "" << true << "http://10.0.0.1/cgi-bin/message?popup??Anruf"
            << "http://box2.local/cgi-bin/message?popup??Anruf";
        QTest::newRow("row 10, msgstyle \"0\", Popup")
            << 10 << "0" << false << "http://10.0.0.1/cgi-bin/message?message?popup=?Anruf"
            << "http://box2.local/cgi-bin/message?message?popup=?Anruf";
        QTest::newRow("row 10, msgstyle \"0\", Messagebox")
            << 10 << "0" << true << "http://10.0.0.1/cgi-bin/message?nmsg??Anruf"
            << "http://box2.local/cgi-bin/message?nmsg??Anruf";
        QTest::newRow("row 10, msgstyle \"1\", Popup")
            << 10 << "1" << false << "http://10.0.0.1/cgi-bin/message?popup??Anruf"
            << "http://box2.local/cgi-bin/message?popup??Anruf";
        QTest::newRow("row 10, msgstyle \"1\", Messagebox")
            << 10 << "1" << true << "http://10.0.0.1/cgi-bin/message?message?nmsg=?Anruf"
            << "http://box2.local/cgi-bin/message?message?nmsg=?Anruf";
        QTest::newRow("row 10, msgstyle \"7\", Popup")
            << 10 << "7" << false << "http://10.0.0.1/cgi-bin/message?popup??Anruf"
            << "http://box2.local/cgi-bin/message?popup??Anruf";
        QTest::newRow("row 10, msgstyle \"7\", Messagebox")
            << 10 << "7" << true << "http://10.0.0.1/cgi-bin/message?popup??Anruf"
            << "http://box2.local/cgi-bin/message?popup??Anruf";
        QTest::newRow("row 10, msgstyle \"x\", Messagebox")
            << 10 << "x" << true << "http://10.0.0.1/cgi-bin/message?popup??Anruf"
            << "http://box2.local/cgi-bin/message?popup??Anruf";
        QTest::newRow("row 10, msgstyle \"\", Messagebox")
            << 10 << "" << true << "http://10.0.0.1/cgi-bin/message?popup??Anruf"
            << "http://box2.local/cgi-bin/message?popup??Anruf";
    }
    void requestForms()
    {
        QFETCH(int, row);
        QFETCH(QString, msgstyle);
        QFETCH(bool, messageSelected);
        QFETCH(QString, box1);
        QFETCH(QString, box2);
        CallerSettings settings = settingsWithRows();
        settings.msgstyle = msgstyle;
        settings.messageSelected = messageSelected;
        // row is 1-based, hence msnRows[row - 1]. The other nine rows keep 100 to 109 and cannot
        // match 4711.
        settings.msnRows[row - 1].msn = "4711";
        // Box 1 comes first, then box 2, and the list comparison checks that order too.
        const QList<BoxNotification> expected{{1, box1}, {2, box2}};
        QCOMPARE(notificationRequests("4711", "Anruf", settings), expected);
    }

    // Each listed row, numbered from 1, gets 4711 and the tick pair {toBox1, toBox2} at the same
    // index in ticks. Each box gets at most one request, built from the lowest-numbered matching
    // row that ticks it.
    void oneRequestPerBox_data()
    {
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<QList<QList<int>>>("ticks");
        QTest::addColumn<QList<BoxNotification>>("requests");
        QTest::newRow("row 1, both boxes") << QList<int>{1} << QList<QList<int>>{{1, 1}}
                                           << QList<BoxNotification>{{1, "http://10.0.0.1/cgi-bin/message?T"},
                                                                     {2, "http://box2.local/cgi-bin/message?T"}};
        QTest::newRow("row 1, box 2 only") << QList<int>{1} << QList<QList<int>>{{0, 1}}
                                           << QList<BoxNotification>{{2, "http://box2.local/cgi-bin/message?T"}};
        QTest::newRow("nothing ticked") << QList<int>{1} << QList<QList<int>>{{0, 0}} << QList<BoxNotification>{};
        // Rows 2 and 5 both tick box 1. Row 2 comes first, so box 1 gets the plain form of rows 1
        // to 3 and row 5's form is never used.
        QTest::newRow("rows 2 and 5, box 1: row 2 decides")
            << QList<int>{2, 5} << QList<QList<int>>{{1, 0}, {1, 0}}
            << QList<BoxNotification>{{1, "http://10.0.0.1/cgi-bin/message?T"}};
        // Row 1 ticks only box 2, so box 1's first ticked row is 4, and it gets row 4's box-1 form
        // with the extra "?".
        QTest::newRow("rows 1 and 4: each box its first row")
            << QList<int>{1, 4} << QList<QList<int>>{{0, 1}, {1, 1}}
            << QList<BoxNotification>{{1, "http://10.0.0.1/cgi-bin/message??T"},
                                      {2, "http://box2.local/cgi-bin/message?T"}};
        QTest::newRow("rows 10 and 3") << QList<int>{10, 3} << QList<QList<int>>{{1, 0}, {0, 1}}
                                       << QList<BoxNotification>{{1, "http://10.0.0.1/cgi-bin/message?popup??T"},
                                                                 {2, "http://box2.local/cgi-bin/message?T"}};
        // Even with all ten rows matching, each box receives exactly one request, taken from row
        // 1.
        QTest::newRow("every row, both boxes: row 1 decides")
            << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10} << QList<QList<int>>(10, {1, 1})
            << QList<BoxNotification>{{1, "http://10.0.0.1/cgi-bin/message?T"},
                                      {2, "http://box2.local/cgi-bin/message?T"}};
        // An MSN that is in no row produces no request at all.
        QTest::newRow("MSN in no row") << QList<int>{} << QList<QList<int>>{} << QList<BoxNotification>{};
    }
    void oneRequestPerBox()
    {
        QFETCH(QList<int>, rows);
        QFETCH(QList<QList<int>>, ticks);
        QFETCH(QList<BoxNotification>, requests);
        CallerSettings settings = settingsWithRows();
        // rows and ticks are parallel lists read at the same index i.
        for (qsizetype i = 0; i < rows.size(); ++i) {
            CallerSettings::MsnRow &row = settings.msnRows[rows[i] - 1];
            row.msn = "4711";
            row.toBox1 = ticks[i][0];
            row.toBox2 = ticks[i][1];
        }
        // The result is ordered by box, whatever order the rows were listed in.
        QCOMPARE(notificationRequests("4711", "T", settings), requests);
    }

    void requestForACallWithoutCalledNumber()
    {
        CallerSettings settings = settingsWithRows();
        // An empty called number matches a row whose msn is empty. Only row 3 is cleared here,
        // with box 1 ticked alone.
        settings.msnRows[2].msn.clear();
        settings.msnRows[2].toBox1 = 1;
        settings.msnRows[2].toBox2 = 0;
        // Row 3 is the matching row, so box 1 gets the plain form of rows 1 to 3, and box 2 gets
        // nothing.
        QCOMPARE(notificationRequests("", "T", settings),
                 QList<BoxNotification>({{1, "http://10.0.0.1/cgi-bin/message?T"}}));
        // With no box ticked on the matching row the empty MSN yields no request, even though
        // every other row ticks both boxes.
        settings.msnRows[2].toBox1 = 0;
        settings.msnRows[2].toBox2 = 0;
        QCOMPARE(notificationRequests("", "T", settings), QList<BoxNotification>());

        // As the settings start: every row empty and sending to both boxes.
        // Such a call matches all ten rows, and each box still gets one message.
        for (CallerSettings::MsnRow &row : settings.msnRows) {
            row.msn.clear();
            row.toBox1 = 1;
            row.toBox2 = 1;
        }
        QCOMPARE(notificationRequests("", "T", settings),
                 QList<BoxNotification>(
                     {{1, "http://10.0.0.1/cgi-bin/message?T"}, {2, "http://box2.local/cgi-bin/message?T"}}));
    }

    // When box 2 has this type it gets a request form of its own, while box 1 keeps the form
    // chosen by the row.
    void enigma2BoxesGetTheirOwnMessage_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("messageSelected");
        QTest::addColumn<QList<BoxNotification>>("requests");
        // For box 2 the text is percent-encoded, a blank as %20 and '#' as %23. The type is 1, and
        // only the timeout differs: 10 for the popup, -1 when the messagebox is selected.
        const QString popup = "http://box2.local/web/message?text=Anruf%20%231&type=1&timeout=10";
        const QString stays = "http://box2.local/web/message?text=Anruf%20%231&type=1&timeout=-1";
        QTest::newRow("row 1, popup") << 1 << false
                                      << QList<BoxNotification>{{1, "http://10.0.0.1/cgi-bin/message?Anruf %231"},
                                                                {2, popup}};
        // Box 2's request is the same for rows 1 and 7 with the popup; only messageSelected
        // changes it.
        QTest::newRow("row 4, messagebox")
            << 4 << true << QList<BoxNotification>{{1, "http://10.0.0.1/cgi-bin/message??Anruf %231"}, {2, stays}};
        QTest::newRow("row 7, popup") << 7 << false
                                      << QList<BoxNotification>{
                                             {1, "http://10.0.0.1/cgi-bin/message?popup??Anruf %231"}, {2, popup}};
    }
    void enigma2BoxesGetTheirOwnMessage()
    {
        QFETCH(int, row);
        QFETCH(bool, messageSelected);
        CallerSettings settings = settingsWithRows();
        // Only box 2's type changes, so only box 2's request takes the new form.
        settings.box2Type = EquipmentSettings::BoxType::Enigma2;
        settings.messageSelected = messageSelected;
        settings.msnRows[row - 1].msn = "4711";
        // The '#' in the text checks the escaping for both boxes at once.
        QTEST(notificationRequests("4711", "Anruf #1", settings), "requests");
    }

    void requestCarriesTheTextUnescaped()
    {
        CallerSettings settings = settingsWithRows();
        // Row 7 with msgstyle "1" and the messagebox gives the "message?nmsg=?" prefix. Only box 1
        // is ticked there, so exactly one request comes back.
        settings.msgstyle = "1";
        settings.messageSelected = true;
        settings.msnRows[6].msn = "4711";
        settings.msnRows[6].toBox1 = 1;
        settings.msnRows[6].toBox2 = 0;
        // The text holds characters that mean something in a URL: '&', '?', an umlaut and a
        // literal "%0A". The expected request keeps all of them as written.
        const QString text = "Eingehender Anruf aus: Münchenvon A&B #1 (089) an 4711 am 01.02.2024%0A?";
        // Unescaped but for "#", which would cut the text off.
        QCOMPARE(notificationRequests("4711", text, settings),
                 QList<BoxNotification>({{1, "http://10.0.0.1/cgi-bin/message?message?nmsg=?Eingehender Anruf aus: "
                                             "Münchenvon A&B %231 (089) an 4711 am 01.02.2024%0A?"}}));
    }
};

// QTEST_GUILESS_MAIN creates a QCoreApplication, so the tests run without any GUI.
QTEST_GUILESS_MAIN(TestCallText)
#include "tst_call_text.moc"
