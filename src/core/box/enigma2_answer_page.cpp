// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/box/enigma2_answer_page.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QStringList>
#include <QXmlStreamReader>

using namespace Qt::StringLiterals;

namespace Enigma2AnswerPage {

namespace {

// Leaf elements by name, the first of each name.
using Values = QHash<QString, QString>;

// Only these two are shown; the answer holds no more.
constexpr qsizetype shownEvents = 2;
// 31.12.9999 23:59:59 UTC: later starts are no time of an event.
constexpr qint64 lastSecond = 253402300799;

// Text longer than limit is kept to limit units, or one fewer when the last kept unit is the first
// half of a surrogate pair so no character is split, and then gets an ellipsis.
QString cut(QString text, qsizetype limit)
{
    if (text.size() <= limit)
        return text;
    qsizetype end = limit;
    if (text.at(end - 1).isHighSurrogate())
        --end;
    text.truncate(end);
    return text + u'…';
}

// One line: the web interfaces wrap their values in line breaks and tabs.
QString lineValue(const Values &values, const QString &name)
{
    // simplified() turns every run of whitespace, line breaks included, into one blank and trims
    // the ends before the length cut; a missing element gives an empty string.
    return cut(values.value(name).simplified(), ValueLimit);
}

// A description keeps its line breaks.
QString textValue(const Values &values, const QString &name)
{
    QString text = values.value(name);
    // Windows and old Mac line ends both become "\n" first; the page's .text class uses pre-line,
    // which shows these breaks.
    text.replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n');
    return cut(text.trimmed(), ValueLimit);
}

QString escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

QString headingOf(Answer answer)
{
    switch (answer) {
    case Answer::CurrentEvents:
        return u"EPG"_s;
    case Answer::Signal:
        return u"Streaminfo"_s;
    case Answer::ReloadResult:
        return u"Senderliste neu laden"_s;
    }
    return {};
}

// Heading and body are inserted as HTML, so callers pass the heading raw and the body already
// escaped. The Content-Security-Policy lets the page load nothing and run no script, allowing only
// its inline style.
QString document(const QString &heading, const QString &bodyHtml)
{
    return u"<!DOCTYPE html><html lang=\"de\"><head><meta charset=\"utf-8\">"
           u"<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'\">"
           u"<title>"_s +
           escaped(heading) +
           u"</title><style>"
           u"body{font-family:sans-serif;margin:1em 1.5em;line-height:1.4}"
           u"h1{font-size:1.3em;margin:0 0 .6em}"
           u"p{margin:.3em 0}"
           u".text{white-space:pre-line;color:#444;margin-left:1em}"
           u"pre{white-space:pre-wrap;word-break:break-all;background:#f4f4f4;padding:.5em}"
           u"</style></head><body><h1>"_s +
           escaped(heading) + u"</h1>"_s + bodyHtml + u"</body></html>"_s;
}

QString paragraph(const QString &text)
{
    return u"<p>"_s + escaped(text) + u"</p>"_s;
}

QString labelled(const QString &label, const QString &text)
{
    return u"<p><b>"_s + escaped(label) + u":</b> "_s + escaped(text) + u"</p>"_s;
}

QString description(const QString &text)
{
    // An empty description adds no empty paragraph.
    return text.isEmpty() ? QString() : u"<p class=\"text\">"_s + escaped(text) + u"</p>"_s;
}

QString plainText(QByteArrayView body)
{
    // A body of only whitespace counts as empty; any other is decoded as UTF-8, cut to
    // PlainTextLimit and escaped inside pre.
    if (body.trimmed().isEmpty())
        return paragraph(u"Die Antwort war leer."_s);
    return u"<pre>"_s + escaped(cut(QString::fromUtf8(body), PlainTextLimit)) + u"</pre>"_s;
}

QString unexpected(Answer answer, QByteArrayView body)
{
    return document(headingOf(answer) + u": unerwartete Antwort der Box"_s, plainText(body));
}

// The leaf elements below the current one, as text.
void readValues(QXmlStreamReader &xml, Values &values)
{
    // readNextStartElement returns false at the end tag of the current element, so the loop covers
    // only its direct children. IncludeChildElements joins the text of nested elements, which are
    // then not listed by their own names; a repeated name keeps its first value.
    while (xml.readNextStartElement()) {
        const QString name = xml.name().toString();
        const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        if (!values.contains(name))
            values.insert(name, text);
    }
}

void readEvents(QXmlStreamReader &xml, QList<Values> &events)
{
    while (xml.readNextStartElement()) {
        // Anything other than an e2event, and every event after the second, is skipped whole, so
        // the labels in currentEvents never need more than shownEvents entries.
        if (xml.name() != u"e2event" || events.size() >= shownEvents) {
            xml.skipCurrentElement();
            continue;
        }
        Values event;
        readValues(xml, event);
        events.append(event);
    }
}

// The box's own times: seconds since 1970 and a duration in seconds from
// OpenWebif; a clock text and the minutes left from older web interfaces,
// which are shown as they come.
QString timeOf(const Values &event, const QTimeZone &zone)
{
    const QString start = lineValue(event, u"e2eventstart"_s);
    const QString duration = lineValue(event, u"e2eventduration"_s);
    bool startIsNumber = false;
    const qint64 startSeconds = start.toLongLong(&startIsNumber);
    // A numeric start is read as Unix time shown in the given zone; anything else falls to the
    // text branch below.
    if (startIsNumber) {
        // A box without event data gives 0.
        if (startSeconds <= 0 || startSeconds > lastSecond)
            return {};
        const QDateTime begin = QDateTime::fromSecsSinceEpoch(startSeconds, zone);
        QString text = begin.toString(u"HH:mm"_s);
        bool durationIsNumber = false;
        const qint64 durationSeconds = duration.toLongLong(&durationIsNumber);
        // The bound keeps start plus duration at or below lastSecond. Example: start 1700000000
        // with duration 3600 gives the start's HH:mm, a dash and the time one hour later; a zero,
        // negative or non-numeric duration leaves only the start time.
        if (durationIsNumber && durationSeconds > 0 && durationSeconds <= lastSecond - startSeconds)
            text += u'–' + begin.addSecs(durationSeconds).toString(u"HH:mm"_s);
        return text;
    }
    // Older interfaces: start and duration as they come, joined by a comma, each left out when
    // empty.
    QStringList parts;
    for (const QString &part : {start, duration}) {
        if (!part.isEmpty())
            parts.append(part);
    }
    return parts.join(u", "_s);
}

QString eventHtml(const QString &label, const Values &event, const QTimeZone &zone)
{
    QString title = lineValue(event, u"e2eventtitle"_s);
    // Falls back to e2eventname when there is no e2eventtitle.
    if (title.isEmpty())
        title = lineValue(event, u"e2eventname"_s);
    const QString time = timeOf(event, zone);
    QString line = title.isEmpty() ? u"keine Angaben"_s : title;
    if (!time.isEmpty())
        line += u" ("_s + time + u')';
    QString html = labelled(label, line);
    const QString brief = textValue(event, u"e2eventdescription"_s);
    const QString extended = textValue(event, u"e2eventdescriptionextended"_s);
    html += description(brief);
    // The extended description is added only when it differs from the brief one, so a box that
    // repeats it does not show it twice.
    if (extended != brief)
        html += description(extended);
    return html;
}

std::optional<QString> currentEvents(QXmlStreamReader &xml, const QTimeZone &zone)
{
    Values service;
    QList<Values> events;
    // Two roots are understood: a bare event list, and the service information that wraps a
    // service and an event list. Any other root gives nullopt, which fromAnswer turns into the
    // unexpected-answer page.
    if (xml.name() == u"e2eventlist") {
        readEvents(xml, events);
    } else if (xml.name() == u"e2currentserviceinformation") {
        while (xml.readNextStartElement()) {
            if (xml.name() == u"e2service")
                readValues(xml, service);
            else if (xml.name() == u"e2eventlist")
                readEvents(xml, events);
            else
                xml.skipCurrentElement();
        }
    } else {
        return std::nullopt;
    }
    QString html;
    QString serviceName = lineValue(service, u"e2servicename"_s);
    // Without a service block, the name is taken from the first event.
    if (serviceName.isEmpty() && !events.isEmpty())
        serviceName = lineValue(events.first(), u"e2eventservicename"_s);
    if (!serviceName.isEmpty())
        html += labelled(u"Sender"_s, serviceName);
    if (events.isEmpty())
        html += paragraph(u"Die Box hat keine Sendungsdaten geschickt."_s);
    const QString labels[shownEvents] = {u"Jetzt"_s, u"Danach"_s};
    // readEvents keeps at most shownEvents entries, so labels[i] stays in range.
    for (qsizetype i = 0; i < events.size(); ++i)
        html += eventHtml(labels[i], events.at(i), zone);
    return html;
}

// "12.80 dB" reads "12,80 dB", "78 %" and "78%" read "78 %"; anything else
// is shown as it comes.
QString measure(const QString &text, const QString &unit)
{
    // An optional minus, digits, an optional decimal part with point or comma, optional blanks and
    // an optional unit. A different unit leaves the text as it is ("12 dB" asked as %); a bare
    // number gets the unit ("78" as % reads "78 %").
    static const QRegularExpression number(u"^(-?\\d+(?:[.,]\\d+)?)\\s*(dB|%)?$"_s);
    const QRegularExpressionMatch match = number.match(text);
    if (!match.hasMatch() || (match.hasCaptured(2) && match.captured(2) != unit))
        return text;
    return match.captured(1).replace(u'.', u',') + u' ' + unit;
}

std::optional<QString> signal(QXmlStreamReader &xml)
{
    if (xml.name() != u"e2frontendstatus")
        return std::nullopt;
    Values values;
    readValues(xml, values);
    const QString snr = lineValue(values, u"e2snr"_s);
    const QString snrDb = lineValue(values, u"e2snrdb"_s);
    const QString ber = lineValue(values, u"e2ber"_s);
    // The older web interface spells it "acg", OpenWebif "agc".
    QString agc = lineValue(values, u"e2acg"_s);
    if (agc.isEmpty())
        agc = lineValue(values, u"e2agc"_s);

    QStringList parts;
    // With both SNR values the percentage leads and the dB value follows in brackets, e.g. "SNR 78
    // % (12,80 dB)".
    if (!snr.isEmpty())
        parts.append(u"SNR "_s + measure(snr, u"%"_s) +
                     (snrDb.isEmpty() ? QString() : u" ("_s + measure(snrDb, u"dB"_s) + u')'));
    else if (!snrDb.isEmpty())
        parts.append(u"SNR "_s + measure(snrDb, u"dB"_s));
    if (!ber.isEmpty())
        parts.append(u"BER "_s + ber);
    if (!agc.isEmpty())
        parts.append(u"AGC "_s + measure(agc, u"%"_s));
    // Without any of the four values there is still a Signal line, reading "keine Werte".
    return labelled(u"Signal"_s, parts.isEmpty() ? u"keine Werte"_s : parts.join(u", "_s));
}

std::optional<QString> reloadResult(QXmlStreamReader &xml)
{
    if (xml.name() != u"e2simplexmlresult")
        return std::nullopt;
    Values values;
    readValues(xml, values);
    // The state is compared lowercased, so "True" also counts as reloaded; an empty or other state
    // gives the sentence that the box did not say.
    const QString state = lineValue(values, u"e2state"_s).toLower();
    const QString text = textValue(values, u"e2statetext"_s);
    QString html;
    if (state == u"true")
        html = paragraph(u"Senderliste neu geladen"_s);
    else if (state == u"false")
        html = paragraph(u"Die Box hat die Senderliste nicht neu geladen."_s);
    else
        html = paragraph(u"Die Box sagt nicht, ob sie die Senderliste neu geladen hat."_s);
    if (!text.isEmpty())
        html += labelled(u"Meldung der Box"_s, text);
    return html;
}

} // namespace

// Only the path is compared, exactly, so the query of /web/servicelistreload?mode=0 does not
// matter; scheme and host are not looked at.
std::optional<Answer> answerAt(const QUrl &url)
{
    const QString path = url.path();
    if (path == u"/web/getcurrent")
        return Answer::CurrentEvents;
    if (path == u"/web/signal")
        return Answer::Signal;
    if (path == u"/web/servicelistreload")
        return Answer::ReloadResult;
    return std::nullopt;
}

QString fromAnswer(Answer answer, QByteArrayView body, const QTimeZone &zone)
{
    // Some web interfaces put a line break before the XML declaration, where
    // the reader allows none.
    QXmlStreamReader xml(body.trimmed().toByteArray());
    // False when the body holds no element at all or is not readable XML; the raw body is then
    // shown instead.
    if (!xml.readNextStartElement())
        return unexpected(answer, body);
    std::optional<QString> html;
    switch (answer) {
    case Answer::CurrentEvents:
        html = currentEvents(xml, zone);
        break;
    case Answer::Signal:
        html = signal(xml);
        break;
    case Answer::ReloadResult:
        html = reloadResult(xml);
        break;
    }
    // What follows the document must be well-formed too: a cut answer is not
    // shown as if it were whole.
    while (html && !xml.atEnd())
        xml.readNext();
    // A reader error anywhere up to the end, or a root the handler does not know, leads to the
    // page that shows the raw body.
    if (!html || xml.hasError())
        return unexpected(answer, body);
    return document(headingOf(answer), *html);
}

QString fromFailure(Answer answer, const QString &sentence, QByteArrayView body)
{
    // The sentence comes first; the box's body follows under its own line only when it holds more
    // than whitespace.
    QString html = paragraph(sentence);
    if (!body.trimmed().isEmpty())
        html += paragraph(u"Antwort der Box:"_s) + plainText(body);
    return document(headingOf(answer), html);
}

} // namespace Enigma2AnswerPage
