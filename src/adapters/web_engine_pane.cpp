// SPDX-License-Identifier: GPL-3.0-or-later
#include "adapters/web_engine_pane.h"

#include "adapters/main_frame_request_watch.h"
#include "adapters/network_browser.h"
#include "core/box/browser_address.h"
#include "core/logging/log_categories.h"

#include <QAuthenticator>
#include <QDesktopServices>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimeZone>
#include <QTimer>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// How often a page under way is measured: what arrives in between may pass
// the limit before the load is stopped.
constexpr int sizeCheckMs = 50;

// A note of the pane's own in place of a page: a small page without script,
// naming the address it is about (without user name and password).
QString notePage(const QString &sentence, const QUrl &url)
{
    return u"<!DOCTYPE html><html lang=\"de\"><head><meta charset=\"utf-8\"><title>Fernpult</title></head>"
           u"<body><p>"_s +
           sentence.toHtmlEscaped() + u"</p><p>Adresse: "_s +
           url.toDisplayString(QUrl::RemoveUserInfo).toHtmlEscaped() + u"</p></body></html>"_s;
}

QString loginSentence()
{
    return u"Die Box verlangt eine Anmeldung (Benutzername und Passwort). Fernpult kann sich noch nicht anmelden."_s;
}

QString tooLargeSentence(qint64 limitBytes)
{
    const int decimals = limitBytes % (1024 * 1024) == 0 ? 0 : 1;
    const QString limit =
        QLocale(QLocale::German).formattedDataSize(limitBytes, decimals, QLocale::DataSizeTraditionalFormat);
    return u"Die Seite der Box ist zu groß (über %1) und wurde nicht weiter geladen."_s.arg(limit);
}

// Puts a note (the argument) in place of the document that is shown. Opening
// the document anew ends its parsing before the renderer lays out more of what
// it has received; the stop then closes the connection, which the opened
// document would keep. A document stopped before cannot be opened anew, nor
// can an XML document: there the note replaces the document's content.
const char16_t placeNoteScript[] = u"(function (html) {"
                                   u"  var before = document.documentElement;"
                                   u"  try {"
                                   u"    document.open();"
                                   u"    document.write(html);"
                                   u"    document.close();"
                                   u"  } catch (e) {}"
                                   u"  var opened = document.documentElement && document.documentElement !== before;"
                                   u"  window.stop();"
                                   u"  if (opened)"
                                   u"    return;"
                                   u"  var note = new DOMParser().parseFromString(html, 'text/html');"
                                   u"  var root = document.importNode(note.documentElement, true);"
                                   u"  if (document.documentElement)"
                                   u"    document.replaceChild(root, document.documentElement);"
                                   u"  else"
                                   u"    document.appendChild(root);"
                                   u"})(%1[0]);";

// The German reason of a fetch that got no answer, as the hidden requests give theirs.
QString noAnswerReason(const QNetworkReply &reply)
{
    switch (reply.error()) {
    case QNetworkReply::ConnectionRefusedError:
        return u"Verbindung abgelehnt"_s;
    case QNetworkReply::RemoteHostClosedError:
        return u"Verbindung ohne Antwort geschlossen"_s;
    case QNetworkReply::HostNotFoundError:
        return u"Adresse nicht gefunden"_s;
    case QNetworkReply::TimeoutError:
        return u"Zeitüberschreitung"_s;
    default:
        return reply.errorString();
    }
}

bool isHttp(const QUrl &url)
{
    return url.scheme() == u"http" || url.scheme() == u"https";
}

} // namespace

WebEnginePane::WebEnginePane(ExternalHandler externalHandler, int loadWaitMs, int settleMs, qint64 pageLimitBytes,
                             int answerWaitMs)
    : m_externalHandler(std::move(externalHandler)), m_view(new QWebEngineView), m_hidden(new NetworkBrowser(this)),
      m_loadWait(new QTimer(this)), m_settle(new QTimer(this)), m_hiddenWait(new QTimer(this)),
      m_sizeCheck(new QTimer(this)), m_noteWait(new QTimer(this)), m_answers(new QNetworkAccessManager(this)),
      m_answerWait(new QTimer(this)), m_pageLimitBytes(pageLimitBytes)
{
    if (!m_externalHandler)
        m_externalHandler = [](const QUrl &url) { QDesktopServices::openUrl(url); };

    // Without a storage name the profile is off the record: nothing is
    // written to disk. It hangs below the page so that the page goes first.
    auto *profile = new QWebEngineProfile;
    auto *page = new QWebEnginePage(profile, m_view);
    profile->setParent(page);
    // Icons would cost every page an extra request to the box.
    page->settings()->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
    m_view->setPage(page);
    // The watch reports from within the engine's handling of the request;
    // the next load() comes later, from the settle timer.
    auto *watch = new MainFrameRequestWatch(profile);
    profile->setUrlRequestInterceptor(watch);
    connect(watch, &MainFrameRequestWatch::requestIssued, this, &WebEnginePane::onRequestIssued);

    m_loadWait->setSingleShot(true);
    m_loadWait->setInterval(loadWaitMs);
    connect(m_loadWait, &QTimer::timeout, this, &WebEnginePane::onLoadWaitOver);
    m_settle->setSingleShot(true);
    m_settle->setInterval(settleMs);
    connect(m_settle, &QTimer::timeout, this, &WebEnginePane::onSettled);
    // A box that does not take the connection at all holds the next request
    // only a moment: the request is the socket's to deliver, if ever.
    m_hiddenWait->setSingleShot(true);
    m_hiddenWait->setInterval(300);
    connect(m_hiddenWait, &QTimer::timeout, this, &WebEnginePane::onHiddenRequestOut);
    connect(m_hidden, &NetworkBrowser::requestOut, this, &WebEnginePane::onHiddenRequestOut);
    connect(page, &QWebEnginePage::loadingChanged, this, &WebEnginePane::onLoadingChanged);
    // Answered before the signal returns: the engine reads the authenticator then.
    connect(page, &QWebEnginePage::authenticationRequired, this, &WebEnginePane::onAuthenticationRequired,
            Qt::DirectConnection);
    m_sizeCheck->setInterval(sizeCheckMs);
    connect(m_sizeCheck, &QTimer::timeout, this, &WebEnginePane::onSizeCheck);
    // A renderer that never gets to the note holds the view's next step no
    // longer than a load that never ends.
    m_noteWait->setSingleShot(true);
    m_noteWait->setInterval(loadWaitMs);
    connect(m_noteWait, &QTimer::timeout, this, &WebEnginePane::onNotePlaced);
    // The whole answer, not each piece of it: a box that trickles must not
    // keep the fetch for ever.
    m_answerWait->setSingleShot(true);
    m_answerWait->setInterval(answerWaitMs);
    connect(m_answerWait, &QTimer::timeout, this, &WebEnginePane::onAnswerWaitOver);
}

WebEnginePane::~WebEnginePane()
{
    if (m_answerReply)
        m_answerReply->disconnect(this);
    // Placed in a window, the view belongs to that window.
    if (m_view && !m_view->parent())
        delete m_view;
}

void WebEnginePane::navigate(const QString &address)
{
    const QUrl url = BrowserAddress::toUrl(address);
    switch (BrowserAddress::handlingOf(url)) {
    case BrowserAddress::Handling::Fetch:
        enqueue({Step::Kind::Load, address, url});
        break;
    case BrowserAddress::Handling::External:
        m_externalHandler(url);
        break;
    case BrowserAddress::Handling::Ignore:
        break;
    }
}

void WebEnginePane::goBack()
{
    enqueue({Step::Kind::Back, {}, {}});
}

void WebEnginePane::goForward()
{
    enqueue({Step::Kind::Forward, {}, {}});
}

QWidget *WebEnginePane::widget()
{
    return m_view;
}

void WebEnginePane::enqueue(const Step &step)
{
    m_queue.enqueue(step);
    // Navigations given in one go (a message and the start page) are seen
    // together, so that only the last of them is loaded in the view.
    startNextLater();
}

bool WebEnginePane::overtaken() const
{
    for (qsizetype i = 1; i < m_queue.size(); ++i)
        if (m_queue.at(i).kind == Step::Kind::Load)
            return true;
    return false;
}

void WebEnginePane::startNext()
{
    while (!m_queue.isEmpty() && m_view) {
        // Nothing overtakes a request that may not be on the wire yet.
        if (m_hiddenBusy || m_requestPending || m_settling)
            return;
        const Step::Kind kind = m_queue.head().kind;
        if (kind == Step::Kind::Load && overtaken()) {
            m_hiddenBusy = true;
            m_hiddenWait->start();
            m_hidden->navigate(m_queue.dequeue().address);
            continue;
        }
        if (m_notePending)
            return;
        if (kind != Step::Kind::Load && m_loading)
            return;
        const Step step = m_queue.dequeue();
        ++m_viewStep;
        QWebEngineHistory *history = m_view->history();
        switch (step.kind) {
        case Step::Kind::Back:
            if (history->canGoBack())
                m_view->back();
            break;
        case Step::Kind::Forward:
            if (history->canGoForward())
                m_view->forward();
            break;
        case Step::Kind::Load:
            if (const std::optional<Enigma2AnswerPage::Answer> answer = Enigma2AnswerPage::answerAt(step.url)) {
                fetchAnswer(*answer, step.url);
                break;
            }
            m_requestPending = true;
            m_loading = true;
            m_loadWait->start();
            m_view->load(step.url);
            break;
        }
    }
    m_queue.clear();
}

void WebEnginePane::startNextLater()
{
    // Not from inside the view's own reports.
    QMetaObject::invokeMethod(this, &WebEnginePane::startNext, Qt::QueuedConnection);
}

void WebEnginePane::onRequestIssued(const QUrl &url)
{
    // Every page the engine fetches is measured, the user's own links too;
    // a redirect starts the count anew.
    if (isHttp(url)) {
        m_loginDeclined = false;
        m_meteredUrl = url;
        m_meter.start(url);
        m_sizeCheck->start();
    }
    // The user's own links issue requests too; one that comes while ours
    // waits lets ours be overtaken a little early at most.
    if (!m_requestPending)
        return;
    m_requestPending = false;
    m_settling = true;
    m_settle->start();
}

void WebEnginePane::onSettled()
{
    m_settling = false;
    startNext();
}

void WebEnginePane::onHiddenRequestOut()
{
    if (!m_hiddenBusy)
        return;
    m_hiddenBusy = false;
    m_answerHoldsQueue = false;
    m_hiddenWait->stop();
    startNextLater();
}

void WebEnginePane::onLoadingChanged(const QWebEngineLoadingInfo &info)
{
    if (info.status() != QWebEngineLoadingInfo::LoadStartedStatus)
        onLoadEnded(info);
    if (!m_loading)
        return;
    // The view reports whether it is loading at all, not each load: a load
    // given while another one runs brings no start of its own, and the one
    // it cancels no end. So the next end is ours.
    if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
        // A cold web engine takes a while from here until the request goes out.
        m_loadWait->start();
        return;
    }
    m_requestPending = false;
    m_settling = false;
    m_settle->stop();
    m_loading = false;
    m_loadWait->stop();
    startNextLater();
}

void WebEnginePane::onLoadWaitOver()
{
    m_requestPending = false;
    m_settling = false;
    m_settle->stop();
    m_loading = false;
    startNext();
}

void WebEnginePane::onAuthenticationRequired(const QUrl &url, QAuthenticator *authenticator)
{
    // Only a null authenticator declines; one left as it came, or with empty
    // credentials, is sent at once, and the box's next 401 asks again.
    *authenticator = QAuthenticator();
    m_loginDeclined = true;
    qCWarning(lcPane) << "the box asks for a login at" << url.toDisplayString(QUrl::RemoveUserInfo)
                      << "- declined, no credentials are known";
}

void WebEnginePane::onLoadEnded(const QWebEngineLoadingInfo &info)
{
    // Left running, the count would go on with what the page fetches later,
    // and cut it short one day.
    m_meter.stop();
    m_sizeCheck->stop();
    const bool loginDeclined = std::exchange(m_loginDeclined, false);
    // The engine shows the box's own answer to the declined login. A load of
    // ours given since must not be cancelled by the note.
    if (loginDeclined && info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain && info.errorCode() == 401 &&
        !m_requestPending)
        showNote(loginSentence(), info.url());
}

void WebEnginePane::onSizeCheck()
{
    const qint64 received = m_meter.poll();
    if (received <= m_pageLimitBytes)
        return;
    m_meter.stop();
    m_sizeCheck->stop();
    qCWarning(lcPane) << "the page at" << m_meteredUrl.toDisplayString(QUrl::RemoveUserInfo) << "passed"
                      << m_pageLimitBytes << "bytes (" << received << "received) - its load was stopped";
    // A load of ours given since has cancelled this one already, and the note
    // would cancel that one before its request is out.
    if (!m_requestPending)
        showNote(tooLargeSentence(m_pageLimitBytes), m_meteredUrl);
}

void WebEnginePane::showNote(const QString &sentence, const QUrl &url)
{
    if (!m_view)
        return;
    const QString page = notePage(sentence, url);
    // A page stopped before it was shown has no place in the history: the
    // note takes one, under the page's address.
    if (m_view->url().adjusted(QUrl::RemoveFragment) != url.adjusted(QUrl::RemoveFragment)) {
        m_view->setHtml(page, url);
        return;
    }
    // Otherwise the note takes the place of the page that is shown: as a page
    // of its own it would follow that one in the history, and a step back
    // would load the failing page again, and its note again, for ever. It is
    // put in from within the page, as the engine's own stop would come too
    // late to end the page's parsing. The view's next step waits for it, so
    // that the note's stop cannot meet that step's load.
    const QByteArray pageAsJson = QJsonDocument(QJsonArray{page}).toJson(QJsonDocument::Compact);
    m_notePending = true;
    m_noteWait->start();
    m_view->page()->runJavaScript(QString::fromUtf16(placeNoteScript).arg(QString::fromUtf8(pageAsJson)),
                                  QWebEngineScript::ApplicationWorld,
                                  [pane = QPointer<WebEnginePane>(this)](const QVariant &) {
                                      if (pane)
                                          pane->onNotePlaced();
                                  });
}

void WebEnginePane::onNotePlaced()
{
    if (!m_notePending)
        return;
    m_notePending = false;
    m_noteWait->stop();
    startNextLater();
}

void WebEnginePane::fetchAnswer(Enigma2AnswerPage::Answer answer, const QUrl &url)
{
    // The answer before is not wanted any more; its request is out.
    if (QNetworkReply *before = m_answerReply.data()) {
        before->disconnect(this);
        before->abort();
        before->deleteLater();
    }
    QNetworkRequest request(url);
    // A redirect is shown as the box's answer, not followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    m_answerTooLarge = false;
    m_answerTimedOut = false;
    // Held like a hidden request until it is out; a step back or forward
    // waits for the page as for any load.
    m_hiddenBusy = true;
    m_answerHoldsQueue = true;
    m_hiddenWait->start();
    m_loading = true;
    m_loadWait->start();
    QNetworkReply *reply = m_answers->get(request);
    m_answerReply = reply;
    m_answerWait->start();
    const quint64 step = m_viewStep;
    connect(reply, &QNetworkReply::requestSent, this, [this, reply] { onAnswerRequestOut(reply); });
    connect(reply, &QNetworkReply::downloadProgress, this,
            [this, reply](qint64 received, qint64) { onAnswerProgress(reply, received); });
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, answer, step] { onAnswerFetched(reply, answer, step); });
}

void WebEnginePane::onAnswerRequestOut(const QNetworkReply *reply)
{
    if (reply == m_answerReply && m_answerHoldsQueue)
        onHiddenRequestOut();
}

void WebEnginePane::onAnswerProgress(QNetworkReply *reply, qint64 received)
{
    if (received <= AnswerLimitBytes || reply != m_answerReply)
        return;
    m_answerTooLarge = true;
    reply->abort();
}

void WebEnginePane::onAnswerWaitOver()
{
    if (!m_answerReply)
        return;
    m_answerTimedOut = true;
    m_answerReply->abort();
}

void WebEnginePane::onAnswerFetched(QNetworkReply *reply, Enigma2AnswerPage::Answer answer, quint64 step)
{
    reply->deleteLater();
    if (reply != m_answerReply)
        return;
    // A request that never got out (a refused connection) frees the queue now.
    onAnswerRequestOut(reply);
    m_answerReply = nullptr;
    m_answerWait->stop();
    const QUrl url = reply->url();
    // An aborted reply has nothing left to read.
    const QByteArray body = reply->isOpen() ? reply->readAll() : QByteArray();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const bool answered = !m_answerTooLarge && !m_answerTimedOut && status.isValid() && status.toInt() >= 200 &&
                          status.toInt() < 300 && body.size() <= AnswerLimitBytes;
    const QString page = answered ? Enigma2AnswerPage::fromAnswer(answer, body, QTimeZone::systemTimeZone())
                                  : answerFailure(answer, *reply, body);
    if (step != m_viewStep || !m_view) {
        qCDebug(lcPane) << "the answer of" << url.toDisplayString(QUrl::RemoveUserInfo)
                        << "came after the view's next step - not shown";
        return;
    }
    // Inline content without a base address has an origin of its own that
    // reaches nothing; the page's policy forbids fetching and scripts besides.
    m_loading = true;
    m_loadWait->start();
    m_view->setHtml(page, QUrl());
}

QString WebEnginePane::answerFailure(Enigma2AnswerPage::Answer kind, const QNetworkReply &reply,
                                     const QByteArray &body) const
{
    using Enigma2AnswerPage::fromFailure;
    const QString address = reply.url().toDisplayString(QUrl::RemoveUserInfo);
    if (m_answerTooLarge || body.size() > AnswerLimitBytes) {
        qCWarning(lcPane) << "the answer at" << address << "passed" << AnswerLimitBytes << "bytes - not read on";
        const QString limit =
            QLocale(QLocale::German).formattedDataSize(AnswerLimitBytes, 0, QLocale::DataSizeTraditionalFormat);
        return fromFailure(kind, u"Die Antwort der Box ist zu groß (über %1) und wurde nicht gelesen."_s.arg(limit));
    }
    if (m_answerTimedOut) {
        qCWarning(lcPane) << "no whole answer at" << address << "within" << m_answerWait->interval() << "ms";
        return fromFailure(kind, u"Die Box hat nicht innerhalb von %1 s geantwortet."_s.arg(
                                     QLocale(QLocale::German).toString(m_answerWait->interval() / 1000.0)));
    }
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.toInt() == 401) {
        qCWarning(lcPane) << "the box asks for a login at" << address << "- no credentials are known";
        return fromFailure(kind, loginSentence());
    }
    if (status.isValid()) {
        qCWarning(lcPane) << address << "answered with HTTP status" << status.toInt();
        return fromFailure(kind, u"Die Box antwortet mit HTTP-Status %1."_s.arg(status.toInt()), body);
    }
    const QString reason = noAnswerReason(reply);
    qCWarning(lcPane) << "no answer at" << address << "-" << reason;
    return fromFailure(kind, u"Die Box hat nicht geantwortet: %1."_s.arg(reason));
}
