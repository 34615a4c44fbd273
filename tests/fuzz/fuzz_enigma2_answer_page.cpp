// SPDX-License-Identifier: GPL-3.0-or-later
// Any answer of a box, read as each of the three Enigma2 answers and as what
// came with a failure: the page is always a whole document whose only markup
// is the program's own, and small enough for the web engine to take inline.

#include "core/box/enigma2_answer_page.h"
#include "fuzz_support.h"

#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

void checkPage(const QString &html)
{
    FUZZ_CHECK(html.startsWith(u"<!DOCTYPE html><html lang=\"de\"><head><meta charset=\"utf-8\">"_s));
    FUZZ_CHECK(html.endsWith(u"</body></html>"_s));
    FUZZ_CHECK(html.count(u"<body>"_s) == 1);
    // Without the program's own tags no "<" is left: nothing from the box
    // is markup.
    QString rest = html;
    for (const QString &tag :
         {u"<!DOCTYPE html>"_s,
          u"<html lang=\"de\">"_s,
          u"<head>"_s,
          u"<meta charset=\"utf-8\">"_s,
          u"<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'\">"_s,
          u"<title>"_s,
          u"</title>"_s,
          u"<style>"_s,
          u"</style>"_s,
          u"</head>"_s,
          u"<body>"_s,
          u"<h1>"_s,
          u"</h1>"_s,
          u"<p>"_s,
          u"<p class=\"text\">"_s,
          u"</p>"_s,
          u"<b>"_s,
          u"</b>"_s,
          u"<pre>"_s,
          u"</pre>"_s,
          u"</body>"_s,
          u"</html>"_s})
        rest.remove(tag);
    FUZZ_CHECK(!rest.contains(u'<'));
    FUZZ_CHECK(QUrl::toPercentEncoding(html).size() < 2 * 1024 * 1024);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = FuzzSupport::rawBytes(data, size);
    // Away from UTC, and not by whole hours.
    const QTimeZone zone(5 * 3600 + 45 * 60);
    using Answer = Enigma2AnswerPage::Answer;
    for (const Answer answer : {Answer::CurrentEvents, Answer::Signal, Answer::ReloadResult}) {
        checkPage(Enigma2AnswerPage::fromAnswer(answer, input, zone));
        checkPage(Enigma2AnswerPage::fromFailure(answer, QString::fromUtf8(FuzzSupport::firstLine(input)), input));
    }
    return 0;
}
