#include "adapters/web_engine_pane.h"

#include "adapters/main_frame_request_watch.h"
#include "adapters/network_browser.h"
#include "core/box/browser_address.h"

#include <QDesktopServices>
#include <QTimer>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

WebEnginePane::WebEnginePane(ExternalHandler externalHandler, int loadWaitMs, int settleMs)
    : m_externalHandler(std::move(externalHandler)), m_view(new QWebEngineView), m_hidden(new NetworkBrowser(this)),
      m_loadWait(new QTimer(this)), m_settle(new QTimer(this)), m_hiddenWait(new QTimer(this))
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
}

WebEnginePane::~WebEnginePane()
{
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
        if (kind != Step::Kind::Load && m_loading)
            return;
        const Step step = m_queue.dequeue();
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

void WebEnginePane::onRequestIssued()
{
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
    m_hiddenWait->stop();
    startNextLater();
}

void WebEnginePane::onLoadingChanged(const QWebEngineLoadingInfo &info)
{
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
