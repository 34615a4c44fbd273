// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/box/box_request.h"
#include "core/box/browser_address.h"
#include "core/box/enigma2_answer_page.h"

#include <QRegularExpression>
#include <QTest>

using Answer = Enigma2AnswerPage::Answer;
// Q_DECLARE_METATYPE lets Answer serve as a column type in QTest::addColumn and QFETCH, which the
// data-driven tests below rely on.
Q_DECLARE_METATYPE(Enigma2AnswerPage::Answer)

namespace {

// The answers' times are shown in a zone one hour ahead of UTC.
const QTimeZone zone(3600);

// The lines a reader of the page sees: the body's paragraphs, headings and
// preformatted blocks, tags stripped and the escapes read back.
QStringList shownLines(QString html)
{
    // Removes everything up to and including the body tag, across line breaks, so the head and its
    // style sheet drop out. The match is greedy and would stop at the last body tag, but
    // checkPage, run first in every test, makes sure there is exactly one.
    html.remove(QRegularExpression(QStringLiteral("^.*<body>"), QRegularExpression::DotMatchesEverythingOption));
    html.remove(QStringLiteral("</body></html>"));
    // Each closing h1, p or pre becomes a control character that the page text does not contain. A
    // line break inside a preformatted block therefore stays within its entry instead of splitting
    // it, as the two-line extended description in the first row shows.
    html.replace(QRegularExpression(QStringLiteral("</(h1|p|pre)>")), QStringLiteral("\x1f"));
    // The remaining opening tags, the p class attribute and any b tags are stripped only after the
    // block ends have been marked, so the markers survive this step.
    html.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    // "&amp;" is read back last. Text that came as "&amp;lt;" then ends as "&lt;" and not "<";
    // reading it first would unescape such text twice.
    html.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    // The final block's closing tag leaves a trailing separator and so an empty last element,
    // which is dropped. An empty body therefore gives an empty list, not one empty line.
    QStringList lines = html.split(QChar(0x1f));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// What every page must be, whatever the box sent: a whole document whose
// policy forbids scripts and fetching, with no markup of the box's own, and
// small enough for the web engine to take inline (2 MB once percent-encoded).
void checkPage(const QString &html)
{
    // The page must start exactly here, with nothing before the doctype, and declare German as its
    // language.
    QVERIFY(html.startsWith(QStringLiteral("<!DOCTYPE html><html lang=\"de\">")));
    QVERIFY(html.endsWith(QStringLiteral("</body></html>")));
    // The policy string must appear word for word: nothing may be fetched and only inline styles
    // are allowed, so scripts cannot run.
    QVERIFY(html.contains(QStringLiteral("content=\"default-src 'none'; style-src 'unsafe-inline'\"")));
    // Exactly one body tag. Box text that reached the page as a real tag would break this, and
    // shownLines depends on it.
    QCOMPARE(html.count(QStringLiteral("<body>")), 1);
    QString rest = html;
    // Cuts the head up to the style sheet's end, so a '<' inside the style rules is not counted
    // against the page.
    rest.remove(QRegularExpression(QStringLiteral("^.*</style>"), QRegularExpression::DotMatchesEverythingOption));
    // Removes only the tags the page itself uses. Any '<' left must come from the box's text
    // unescaped, and QVERIFY2 prints the remainder so the failure shows where it is.
    rest.remove(QRegularExpression(QStringLiteral("</?(head|body|html|h1|p|b|pre)>|<p class=\"text\">")));
    QVERIFY2(!rest.contains(u'<'), qPrintable(rest));
    // The size is measured after percent-encoding, because escaping and encoding both make text
    // grow. A page may be small in characters and still exceed the limit.
    QVERIFY(QUrl::toPercentEncoding(html).size() < 2 * 1024 * 1024);
}

// Most bodies start with this declaration. Rows that leave it out show that the reader also takes
// answers without it.
const QByteArray declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// Two events as OpenWebif gives them, with start and duration in seconds.
QByteArray openWebifEvents(const QByteArray &nowTitle, const QByteArray &nextTitle)
{
    // The current event starts at 1768503600 and lasts 900 s. The next one starts 900 s later and
    // lasts 5400 s, so in the zone one hour ahead they show as 20:00–20:15 and 20:15–21:45. Titles
    // are pasted in raw, with no escaping, so a row can pass markup or CDATA, and both the name
    // and the title elements carry the same title.
    return declaration +
           "<e2currentserviceinformation>\n\t<e2service>\n"
           "\t\t<e2servicereference>1:0:19:283D:3FB:1:C00000:0:0:0:</e2servicereference>\n"
           "\t\t<e2servicename>Das Erste HD</e2servicename>\n"
           "\t\t<e2providername>ARD</e2providername>\n\t</e2service>\n\t<e2eventlist>\n"
           "\t\t<e2event>\n\t\t\t<e2eventservicename>Das Erste HD</e2eventservicename>\n"
           "\t\t\t<e2eventid>1234</e2eventid>\n\t\t\t<e2eventname>" +
           nowTitle + "</e2eventname>\n\t\t\t<e2eventtitle>" + nowTitle +
           "</e2eventtitle>\n"
           "\t\t\t<e2eventdescription>Nachrichten</e2eventdescription>\n"
           "\t\t\t<e2eventstart>1768503600</e2eventstart>\n\t\t\t<e2eventduration>900</e2eventduration>\n"
           "\t\t\t<e2eventremaining>600</e2eventremaining>\n"
           "\t\t\t<e2eventcurrenttime>1768503900</e2eventcurrenttime>\n"
           "\t\t\t<e2eventdescriptionextended>Nachrichten</e2eventdescriptionextended>\n\t\t</e2event>\n"
           "\t\t<e2event>\n\t\t\t<e2eventservicename>Das Erste HD</e2eventservicename>\n"
           "\t\t\t<e2eventname>" +
           nextTitle + "</e2eventname>\n\t\t\t<e2eventtitle>" + nextTitle +
           "</e2eventtitle>\n"
           "\t\t\t<e2eventdescription>Krimi, Deutschland 2025</e2eventdescription>\n"
           "\t\t\t<e2eventstart>1768504500</e2eventstart>\n\t\t\t<e2eventduration>5400</e2eventduration>\n"
           "\t\t\t<e2eventdescriptionextended>Kommissarin Lürsen ermittelt.\nMit Sabine Postel.\n"
           "</e2eventdescriptionextended>\n\t\t</e2event>\n\t</e2eventlist>\n</e2currentserviceinformation>\n";
}

} // namespace

// Each test feeds raw bytes to Enigma2AnswerPage::fromAnswer or fromFailure, first checks the
// page's shape with checkPage and then compares the lines a reader would see; the last tests check
// which addresses answerAt recognises.
class TestEnigma2AnswerPage : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives the answer kind that was asked for, the bytes as the box sent them, and the
    // expected lines, whose first line is the heading.
    void readsTheBoxesAnswers_data()
    {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("lines");

        // The extended description keeps its inner line break but loses the trailing one, and the
        // umlauts survive the UTF-8 round trip.
        QTest::newRow("OpenWebif, two events with umlauts")
            << Answer::CurrentEvents << openWebifEvents("Tagesschau", "Tatort: Schöne Grüße")
            << QStringList{"EPG",
                           "Sender: Das Erste HD",
                           "Jetzt: Tagesschau (20:00–20:15)",
                           "Nachrichten",
                           "Danach: Tatort: Schöne Grüße (20:15–21:45)",
                           "Krimi, Deutschland 2025",
                           "Kommissarin Lürsen ermittelt.\nMit Sabine Postel."};
        // What goes into the page is text, never markup: neither escaped
        // markup nor CDATA from the box, nor "&" on its own.
        QTest::newRow("hostile titles")
            << Answer::CurrentEvents
            << openWebifEvents("&lt;script&gt;alert('EPG')&lt;/script&gt; &amp; Co",
                               "<![CDATA[<script src=\"http://example.org/x.js\"></script><b>fett</b> & mehr]]>")
            << QStringList{"EPG",
                           "Sender: Das Erste HD",
                           "Jetzt: <script>alert('EPG')</script> & Co (20:00–20:15)",
                           "Nachrichten",
                           "Danach: <script src=\"http://example.org/x.js\"></script><b>fett</b> & mehr (20:15–21:45)",
                           "Krimi, Deutschland 2025",
                           "Kommissarin Lürsen ermittelt.\nMit Sabine Postel."};
        // The older web interface: the name only, a clock text and the minutes left.
        QTest::newRow("older web interface")
            << Answer::CurrentEvents
            << declaration + "<e2currentserviceinformation>\n<e2service>\n"
                             "\t<e2servicename>ZDF</e2servicename>\n</e2service>\n<e2eventlist>\n<e2event>\n"
                             "\t<e2eventname>heute-journal</e2eventname>\n"
                             "\t<e2eventdescription>Nachrichten &amp; Wetter</e2eventdescription>\n"
                             "\t<e2eventdescriptionextended></e2eventdescriptionextended>\n"
                             "\t<e2eventstart>21:45</e2eventstart>\n\t<e2eventduration>+25 min</e2eventduration>\n"
                             "</e2event>\n<e2event>\n\t<e2eventname>Markus Lanz</e2eventname>\n"
                             "\t<e2eventstart>22:15</e2eventstart>\n\t<e2eventduration>75 min</e2eventduration>\n"
                             "</e2event>\n</e2eventlist>\n</e2currentserviceinformation>"
            << QStringList{"EPG", "Sender: ZDF", "Jetzt: heute-journal (21:45, +25 min)", "Nachrichten & Wetter",
                           "Danach: Markus Lanz (22:15, 75 min)"};
        // The first event has no title and a start of 0, giving "keine Angaben" with no time,
        // while its e2eventservicename supplies the channel. The second title's blanks and line
        // break collapse to single spaces, and its start of 1768509900 is 6300 s after 20:00,
        // which shows as 21:45. The third event is ignored.
        QTest::newRow("missing elements")
            << Answer::CurrentEvents
            << declaration + "<e2currentserviceinformation><e2eventlist>"
                             "<e2event><e2eventservicename>arte</e2eventservicename>"
                             "<e2eventstart>0</e2eventstart></e2event>"
                             "<e2event><e2eventtitle>  Wetter\n  für Köln </e2eventtitle>"
                             "<e2eventstart>1768509900</e2eventstart></e2event>"
                             "<e2event><e2eventtitle>Dritte wird nicht gezeigt</e2eventtitle></e2event>"
                             "</e2eventlist></e2currentserviceinformation>"
            << QStringList{"EPG", "Sender: arte", "Jetzt: keine Angaben", "Danach: Wetter für Köln (21:45)"};
        // An empty event list gives a single sentence instead of the "Jetzt" and "Danach" lines.
        QTest::newRow("no events")
            << Answer::CurrentEvents
            << declaration + "<e2currentserviceinformation><e2service><e2servicename>Radio Bremen</e2servicename>"
                             "</e2service><e2eventlist/></e2currentserviceinformation>"
            << QStringList{"EPG", "Sender: Radio Bremen", "Die Box hat keine Sendungsdaten geschickt."};
        // A line break before the declaration is accepted, and so is a bare event list as the
        // root. With no service given, no "Sender" line appears.
        QTest::newRow("event list alone, after a line break")
            << Answer::CurrentEvents
            << "\r\n" + declaration + "<e2eventlist><e2event><e2eventtitle>Sport</e2eventtitle></e2event></e2eventlist>"
            << QStringList{"EPG", "Jetzt: Sport"};

        // The older interface spells the gain element e2acg. Each value is trimmed of its
        // surrounding blanks, and the decimal point of the dB value becomes a comma, as in
        // "12,80".
        QTest::newRow("signal, older web interface")
            << Answer::Signal
            << declaration + "<e2frontendstatus>\t\n\t<e2snrdb>\n\t\t12.80 dB\n\t</e2snrdb>\n\t<e2snr>\n\t\t79 %\n"
                             "\t</e2snr>\n\t<e2ber>\n\t\t0\n\t</e2ber>\n\t<e2acg>\n\t\t76 %\n\t</e2acg>\n"
                             "</e2frontendstatus>\n"
            << QStringList{"Streaminfo", "Signal: SNR 79 % (12,80 dB), BER 0, AGC 76 %"};
        // OpenWebif spells it e2agc, and "95%" gains a blank before the percent sign, so every
        // value reads the same way.
        QTest::newRow("signal, OpenWebif")
            << Answer::Signal
            << declaration + "<e2frontendstatus><e2snrdb> 12.3 dB </e2snrdb><e2snr> 78 % </e2snr>"
                             "<e2ber> 120 </e2ber><e2agc> 95% </e2agc></e2frontendstatus>"
            << QStringList{"Streaminfo", "Signal: SNR 78 % (12,3 dB), BER 120, AGC 95 %"};
        // "N/A" is passed through as text, including inside the parentheses meant for dB.
        QTest::newRow("signal without a tuner")
            << Answer::Signal
            << declaration + "<e2frontendstatus><e2snrdb>N/A</e2snrdb><e2snr>N/A</e2snr><e2ber>N/A</e2ber>"
                             "<e2acg>N/A</e2acg></e2frontendstatus>"
            << QStringList{"Streaminfo", "Signal: SNR N/A (N/A), BER N/A, AGC N/A"};
        // With only the dB value present it stands after "SNR" without parentheses, and the BER
        // and AGC parts are left out.
        QTest::newRow("signal, dB only") << Answer::Signal
                                         << QByteArray("<e2frontendstatus><e2snrdb>9 dB</e2snrdb></e2frontendstatus>")
                                         << QStringList{"Streaminfo", "Signal: SNR 9 dB"};
        QTest::newRow("signal without values")
            << Answer::Signal << QByteArray("<e2frontendstatus/>") << QStringList{"Streaminfo", "Signal: keine Werte"};

        // The state is read without regard to case: "True" here and "false" below. The box's
        // status text follows "Meldung der Box:".
        QTest::newRow("reload done")
            << Answer::ReloadResult
            << declaration + "<e2simplexmlresult>\n\t<e2state>True</e2state>\n"
                             "\t<e2statetext>reloading lamedb and user bouquets</e2statetext>\n</e2simplexmlresult>"
            << QStringList{"Senderliste neu laden", "Senderliste neu geladen",
                           "Meldung der Box: reloading lamedb and user bouquets"};
        QTest::newRow("reload failed") << Answer::ReloadResult
                                       << declaration +
                                              "<e2simplexmlresult><e2state>false</e2state>"
                                              "<e2statetext>Kann lamedb nicht öffnen &lt;/etc/enigma2&gt;</e2statetext>"
                                              "</e2simplexmlresult>"
                                       << QStringList{"Senderliste neu laden",
                                                      "Die Box hat die Senderliste nicht neu geladen.",
                                                      "Meldung der Box: Kann lamedb nicht öffnen </etc/enigma2>"};
        // When both the state and the status text are missing, only the heading and the sentence
        // about the unknown state remain.
        QTest::newRow("reload, state unknown")
            << Answer::ReloadResult << QByteArray("<e2simplexmlresult><e2statetext/></e2simplexmlresult>")
            << QStringList{"Senderliste neu laden", "Die Box sagt nicht, ob sie die Senderliste neu geladen hat."};

        // Anything else is shown as it came, as text.
        const QByteArray errorPage = "<html><head><title>404 Not Found</title></head>"
                                     "<body><h1>Not Found</h1><script>alert(1)</script></body></html>";
        // From here on, each answer that cannot be read as the expected kind gives the heading
        // with ": unerwartete Antwort der Box", followed by the whole body as one text line. The
        // script in this error page ends up only as text, which checkPage confirms.
        QTest::newRow("HTML error page") << Answer::CurrentEvents << errorPage
                                         << QStringList{"EPG: unerwartete Antwort der Box",
                                                        QString::fromUtf8(errorPage)};
        // An empty body, and below one made only of blanks, is described in a sentence instead of
        // being shown.
        QTest::newRow("empty") << Answer::Signal << QByteArray()
                               << QStringList{"Streaminfo: unerwartete Antwort der Box", "Die Antwort war leer."};
        QTest::newRow("blanks only") << Answer::ReloadResult << QByteArray(" \r\n\t")
                                     << QStringList{"Senderliste neu laden: unerwartete Antwort der Box",
                                                    "Die Antwort war leer."};
        // The invalid byte 0xFF is decoded as U+FFFD, while the control character 0x01 is kept as
        // it is.
        QTest::newRow("garbage") << Answer::Signal << QByteArray("+ok\x01\xff & <<")
                                 << QStringList{"Streaminfo: unerwartete Antwort der Box",
                                                QStringLiteral("+ok\x01\uFFFD & <<")};
        // The first value is complete, yet the unfinished element makes the whole answer
        // unexpected, so no partial result is shown.
        const QByteArray cutAnswer = declaration + "<e2frontendstatus><e2snrdb>12.5 dB</e2snrdb><e2snr>75";
        QTest::newRow("answer cut short")
            << Answer::Signal << cutAnswer
            << QStringList{"Streaminfo: unerwartete Antwort der Box", QString::fromUtf8(cutAnswer)};
        // Content after the root element is refused even though the document before it is well
        // formed.
        const QByteArray trailing = "<e2simplexmlresult><e2state>True</e2state></e2simplexmlresult><p>mehr</p>";
        QTest::newRow("more after the document")
            << Answer::ReloadResult << trailing
            << QStringList{"Senderliste neu laden: unerwartete Antwort der Box", QString::fromUtf8(trailing)};
        // A well-formed answer of another kind, here signal values where events were expected,
        // counts as unexpected too.
        const QByteArray otherAnswer = "<e2frontendstatus><e2snr>75 %</e2snr></e2frontendstatus>";
        QTest::newRow("another page's answer")
            << Answer::CurrentEvents << otherAnswer
            << QStringList{"EPG: unerwartete Antwort der Box", QString::fromUtf8(otherAnswer)};
        // Without a DTD, &nbsp; is not a known XML entity, so parsing fails and the raw text is
        // shown.
        const QByteArray undeclared = "<e2simplexmlresult><e2state>True&nbsp;</e2state></e2simplexmlresult>";
        QTest::newRow("undeclared entity")
            << Answer::ReloadResult << undeclared
            << QStringList{"Senderliste neu laden: unerwartete Antwort der Box", QString::fromUtf8(undeclared)};
    }

    void readsTheBoxesAnswers()
    {
        QFETCH(Answer, answer);
        QFETCH(QByteArray, body);
        QFETCH(QStringList, lines);

        // Every row uses the same zone, one hour ahead of UTC, so the expected clock times do not
        // depend on the machine running the test.
        const QString html = Enigma2AnswerPage::fromAnswer(answer, body, zone);

        checkPage(html);
        QCOMPARE(shownLines(html), lines);
    }

    // An entity that grows a thousandfold at each of its levels is refused,
    // not expanded into the page.
    void entitiesThatGrowWithoutEndAreNotExpanded()
    {
        // There are six levels, and each holds 1000 references to the level below. "&a6;" would
        // therefore expand to 4 × 1000^6 characters.
        QByteArray body = "<?xml version=\"1.0\"?>\n<!DOCTYPE e2frontendstatus [\n<!ENTITY a0 \"haha\">\n";
        for (int level = 1; level <= 6; ++level) {
            body += "<!ENTITY a" + QByteArray::number(level) + " \"";
            for (int i = 0; i < 1000; ++i)
                body += "&a" + QByteArray::number(level - 1) + ';';
            body += "\">\n";
        }
        body += "]>\n<e2frontendstatus><e2snr>&a6;</e2snr></e2frontendstatus>";

        const QString html = Enigma2AnswerPage::fromAnswer(Answer::Signal, body, zone);

        checkPage(html);
        // Only the heading is checked: it shows that the document was refused rather than
        // expanded.
        QCOMPARE(shownLines(html).first(), QStringLiteral("Streaminfo: unerwartete Antwort der Box"));
    }

    // The limits are counted in UTF-16 code units, and a cut text ends with "…", which is not
    // counted against the limit.
    void longTextsAreCut_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("line");

        // Quotes and ampersands grow most, escaped and percent-encoded.
        const QByteArray quotes(1024 * 1024, '"');
        // The body holds one mebibyte of quotes, far beyond ValueLimit, and only the first
        // ValueLimit quotes of the title remain.
        QTest::newRow("title") << declaration + "<e2eventlist><e2event><e2eventtitle>" + quotes +
                                      "</e2eventtitle></e2event></e2eventlist>"
                               << QStringLiteral("Jetzt: ") + QString(Enigma2AnswerPage::ValueLimit, u'"') + u'…';
        QTest::newRow("description") << declaration + "<e2eventlist><e2event><e2eventdescription>" + quotes +
                                            "</e2eventdescription></e2event></e2eventlist>"
                                     << QString(Enigma2AnswerPage::ValueLimit, u'"') + u'…';
        // A body that is not XML is cut at PlainTextLimit instead of ValueLimit.
        QTest::newRow("unknown answer") << quotes << QString(Enigma2AnswerPage::PlainTextLimit, u'"') + u'…';
        // A character beyond the basic plane is not split at the cut.
        const QByteArray clefs = QStringLiteral("\U0001D11E").repeated(Enigma2AnswerPage::ValueLimit).toUtf8();
        // Each clef takes two code units. For an even ValueLimit L, the first L units hold "a",
        // L/2−1 whole clefs and one lone high surrogate, which is dropped. For example, L = 10
        // would leave "a" and four clefs.
        QTest::newRow("cut between two halves of a character")
            << declaration + "<e2eventlist><e2event><e2eventtitle>a" + clefs + "</e2eventtitle></e2event></e2eventlist>"
            << QStringLiteral("Jetzt: a") +
                   QStringLiteral("\U0001D11E").repeated(Enigma2AnswerPage::ValueLimit / 2 - 1) + u'…';
    }

    void longTextsAreCut()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, line);

        const QString html = Enigma2AnswerPage::fromAnswer(Answer::CurrentEvents, body, zone);

        checkPage(html);
        // Only the presence of the cut line is checked, since the rest of the page varies from row
        // to row.
        QVERIFY(shownLines(html).contains(line));
    }

    void failureSaysWhyAndShowsWhatCame_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("lines");

        // fromFailure is given the reason as a sentence. Its heading has no "unerwartete Antwort"
        // suffix, and the body is shown after "Antwort der Box:" only if it holds more than
        // blanks.
        const QString sentence = QStringLiteral("Die Box antwortet mit HTTP-Status 404.");
        QTest::newRow("nothing came") << QByteArray() << QStringList{"Streaminfo", sentence};
        QTest::newRow("blanks came") << QByteArray("\r\n") << QStringList{"Streaminfo", sentence};
        QTest::newRow("an error page came")
            << QByteArray("<html><body>Not found & gone</body></html>")
            << QStringList{"Streaminfo", sentence, "Antwort der Box:", "<html><body>Not found & gone</body></html>"};
    }

    void failureSaysWhyAndShowsWhatCame()
    {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, lines);

        // The failure page must meet the same checkPage rules as any answer page.
        const QString html = Enigma2AnswerPage::fromFailure(
            Answer::Signal, QStringLiteral("Die Box antwortet mit HTTP-Status 404."), body);

        checkPage(html);
        QCOMPARE(shownLines(html), lines);
    }

    // The pages the program asks an Enigma2 box for are recognised by their
    // addresses, and no other page is.
    void knowsTheAnswersAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("answer"); // -1: none

        using BoxRequest::Page;
        using Type = EquipmentSettings::BoxType;
        // Both the credentials and the port in this box string must not stop an address from being
        // recognised.
        const QString box = QStringLiteral("fern:pult@192.168.0.10:8080");
        QTest::newRow("EPG") << BoxRequest::address(Type::Enigma2, Page::CurrentEpg, box) << int(Answer::CurrentEvents);
        QTest::newRow("Streaminfo") << BoxRequest::address(Type::Enigma2, Page::StreamInfo, box) << int(Answer::Signal);
        QTest::newRow("Settings akt.") << BoxRequest::address(Type::Enigma2, Page::ReloadSettings, box)
                                       << int(Answer::ReloadResult);
        // The same pages asked of an Enigma1 box have addresses that answerAt does not take for
        // Enigma2 answers.
        QTest::newRow("Enigma1 EPG") << BoxRequest::address(Type::Enigma1, Page::CurrentEpg, box) << -1;
        QTest::newRow("Enigma1 Streaminfo") << BoxRequest::address(Type::Enigma1, Page::StreamInfo, box) << -1;
        QTest::newRow("Enigma1 Settings akt.") << BoxRequest::address(Type::Enigma1, Page::ReloadSettings, box) << -1;
        QTest::newRow("start page") << BoxRequest::address(Type::Enigma2, Page::StartPage, box) << -1;
        // The message page's text contains what looks like a recognised path, yet the address is
        // still not taken for a signal answer.
        QTest::newRow("message") << BoxRequest::address(Type::Enigma2, Page::Message, box,
                                                        QStringLiteral("/web/signal"))
                                 << -1;
        // The path has to match exactly: a longer last segment, or an extra segment below it, is
        // not recognised.
        QTest::newRow("longer path") << "http://192.168.0.10/web/signalx" << -1;
        QTest::newRow("path below") << "http://192.168.0.10/web/getcurrent/x" << -1;
    }

    void knowsTheAnswersAddresses()
    {
        QFETCH(QString, address);
        QFETCH(int, answer);

        // The address string is first turned into a QUrl by BrowserAddress::toUrl; when no answer
        // is found, the row expects -1.
        const std::optional<Answer> found = Enigma2AnswerPage::answerAt(BrowserAddress::toUrl(address));

        QCOMPARE(found.has_value() ? int(*found) : -1, answer);
    }
};

// Runs without a GUI application object. The moc include is needed because the Q_OBJECT class is
// defined in this .cpp file.
QTEST_GUILESS_MAIN(TestEnigma2AnswerPage)
#include "tst_enigma2_answer_page.moc"
