// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "adapters/received_bytes_meter.h"
#include "core/box/enigma2_answer_page.h"
#include "core/platform/browser_pane.h"

#include <QObject>
#include <QPointer>
#include <QQueue>
#include <QUrl>
#include <functional>

class NetworkBrowser;
class QAuthenticator;
class QNetworkAccessManager;
class QNetworkReply;
class QTimer;
class QWebEngineLoadingInfo;
class QWebEngineView;

// The visible browser on a QWebEngineView, with a private profile kept in
// memory only.
//
// Every request the pane is given must reach the box, at once, and in order.
// A load() of the view cancels the load before it, and a request cancelled
// before it is on the wire never reaches the box; waiting for each page to
// finish (as the pane once did) kept the requests but held a message or a
// button for as long as a slow or hung box took to answer. So:
//
// - Of the navigations given in one go, only the last is a page for the user
//   to see. The ones before it would be overtaken at once: each goes to the
//   box over a hidden request of its own, when the one before it has been
//   handed to the system. Their answers are not needed: a message is followed
//   by the start page.
// - The last one loads in the view. The request watch on the profile reports
//   when the engine issues the view's request, but that is not yet on the
//   wire: against a loopback box about one in ten requests was lost when the
//   next load() followed the report at once. So nothing goes out after it
//   until settleMs have passed since the report (none lost in hundreds of
//   tries); the page itself is never waited for. A load the engine never
//   issues ends with a failure, and a view that reports neither holds the
//   next request for loadWaitMs at most.
//
// Steps back and forward wait until the page before them has finished, as the
// history knows a page only then. Links the user follows inside the page are
// not queued.
//
// Two answers of a box end in a note of the pane's own in place of the page,
// once per load (the note takes the page's place in the history, so a step
// back or forward to it loads the page again):
// - A login: the pane knows no credentials yet, so it declines the engine's
//   request for them. Left unanswered, the engine tried again with empty
//   ones, 31 times within milliseconds.
// - A page larger than pageLimitBytes, its pictures included: an endless
//   start page made the engine's renderer grow by gigabytes. While the engine
//   loads a page, the pane reads every 50 ms how much the box has sent
//   (ReceivedBytesMeter) and puts the note in once that passes the limit,
//   which ends the load. The view's next step waits for the note.
//
// An Enigma2 box answers the EPG, the stream information and the reload of
// its service list with bare XML, which the engine would show as a raw tree
// under an English banner. The pane fetches these answers itself and shows a
// German page made from them (Enigma2AnswerPage) as inline content, which
// may fetch nothing and run nothing. Such a fetch holds the next request as a
// hidden one does, until it is on the wire; its answer is shown only if no
// other step of the view came after it. It ends at answerWaitMs, or once the
// answer passes AnswerLimitBytes, with a page that says why.
class WebEnginePane final : public QObject, public BrowserPane
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WebEnginePane)

public:
    using ExternalHandler = std::function<void(const QUrl &)>;

    static constexpr qint64 DefaultPageLimitBytes = 20 * 1024 * 1024;
    // An answer is a few kilobytes.
    static constexpr qint64 AnswerLimitBytes = 1024 * 1024;

    // ftp, telnet and mailto addresses go to externalHandler; without one,
    // to the desktop's handler for the scheme.
    explicit WebEnginePane(ExternalHandler externalHandler = {}, int loadWaitMs = 5000, int settleMs = 50,
                           qint64 pageLimitBytes = DefaultPageLimitBytes, int answerWaitMs = 10000);
    ~WebEnginePane() override;

    void navigate(const QString &address) override;
    void goBack() override;
    void goForward() override;
    QWidget *widget() override;

private:
    struct Step
    {
        enum class Kind { Load, Back, Forward } kind;
        QString address;
        QUrl url;
    };

    void enqueue(const Step &step);
    bool overtaken() const;
    void startNext();
    void startNextLater();
    void onRequestIssued(const QUrl &url);
    void onSettled();
    void onHiddenRequestOut();
    void onLoadingChanged(const QWebEngineLoadingInfo &info);
    void onLoadWaitOver();
    void onAuthenticationRequired(const QUrl &url, QAuthenticator *authenticator);
    void onLoadEnded(const QWebEngineLoadingInfo &info);
    void onSizeCheck();
    void showNote(const QString &sentence, const QUrl &url);
    void onNotePlaced();
    void fetchAnswer(Enigma2AnswerPage::Answer answer, const QUrl &url);
    void onAnswerRequestOut(const QNetworkReply *reply);
    void onAnswerProgress(QNetworkReply *reply, qint64 received);
    void onAnswerWaitOver();
    void onAnswerFetched(QNetworkReply *reply, Enigma2AnswerPage::Answer answer, quint64 step);
    QString answerFailure(Enigma2AnswerPage::Answer kind, const QNetworkReply &reply, const QByteArray &body) const;

    ExternalHandler m_externalHandler;
    QPointer<QWebEngineView> m_view;
    NetworkBrowser *m_hidden;
    QTimer *m_loadWait;
    QTimer *m_settle;
    QTimer *m_hiddenWait;
    QTimer *m_sizeCheck;
    QTimer *m_noteWait;
    QNetworkAccessManager *m_answers;
    QTimer *m_answerWait;
    qint64 m_pageLimitBytes;
    ReceivedBytesMeter m_meter;
    // The page being measured.
    QUrl m_meteredUrl;
    QQueue<Step> m_queue;
    // A load of ours whose request the engine has not issued yet.
    bool m_requestPending = false;
    // Issued, but maybe not yet on the wire.
    bool m_settling = false;
    // A load of ours that has not finished yet.
    bool m_loading = false;
    // A hidden request not yet handed to the system.
    bool m_hiddenBusy = false;
    // The engine asked for a login during the load under way, and was told no.
    bool m_loginDeclined = false;
    // A note on its way into the page that is shown.
    bool m_notePending = false;
    // Counts the view's steps, and the fetches of answers that stand for one.
    quint64 m_viewStep = 0;
    // The answer being fetched, if any.
    QPointer<QNetworkReply> m_answerReply;
    // Its request holds the next one until it is on the wire.
    bool m_answerHoldsQueue = false;
    // Why it was ended by the pane, if it was.
    bool m_answerTooLarge = false;
    bool m_answerTimedOut = false;
};
