// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>
#include <QString>
#include <QTimeZone>
#include <QUrl>

#include <optional>

// An Enigma2 box answers the EPG, the stream information and the reload of
// its service list with small XML documents, which the web engine shows as a
// raw tree under its own English banner. These are read here and turned into
// a small German page instead: current and next event, the signal values, the
// reload's result. Whatever is not the expected answer (an HTML error page,
// garbage, nothing) is shown as plain text.
//
// Every page is a whole HTML document without script and without anything
// to fetch (its policy forbids both); all text from the box is escaped. A
// page stays well within what the web engine takes as inline content (2 MB
// once percent-encoded): long texts from the box are cut.
namespace Enigma2AnswerPage {

enum class Answer {
    CurrentEvents, // /web/getcurrent: e2currentserviceinformation
    Signal,        // /web/signal: e2frontendstatus
    ReloadResult,  // /web/servicelistreload: e2simplexmlresult
};

// Which answer an address asks for, by its path; none for any other page.
std::optional<Answer> answerAt(const QUrl &url);

// Times of events, which the box gives in seconds since 1970, are shown in
// zone.
QString fromAnswer(Answer answer, QByteArrayView body, const QTimeZone &zone);

// No answer to show: sentence says why (in German, a whole sentence). What
// the box sent all the same, if anything, follows as plain text.
QString fromFailure(Answer answer, const QString &sentence, QByteArrayView body = {});

// The most characters of one value, and of an answer shown as plain text.
constexpr qsizetype ValueLimit = 4000;
constexpr qsizetype PlainTextLimit = 16000;

} // namespace Enigma2AnswerPage
