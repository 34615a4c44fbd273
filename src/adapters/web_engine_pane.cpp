#include "adapters/web_engine_pane.h"

#include "core/box/browser_address.h"

#include <QDesktopServices>
#include <QTimer>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

WebEnginePane::WebEnginePane(ExternalHandler externalHandler, int loadWaitMs)
    : m_externalHandler(std::move(externalHandler)), m_view(new QWebEngineView), m_loadWait(new QTimer(this))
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

    m_loadWait->setSingleShot(true);
    m_loadWait->setInterval(loadWaitMs);
    connect(m_loadWait, &QTimer::timeout, this, &WebEnginePane::onLoadWaitOver);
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
        enqueue({Step::Kind::Load, url});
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
    enqueue({Step::Kind::Back, {}});
}

void WebEnginePane::goForward()
{
    enqueue({Step::Kind::Forward, {}});
}

QWidget *WebEnginePane::widget()
{
    return m_view;
}

void WebEnginePane::enqueue(const Step &step)
{
    m_queue.enqueue(step);
    if (!m_loading)
        startNext();
}

void WebEnginePane::startNext()
{
    if (m_loading)
        return;
    while (!m_queue.isEmpty() && m_view) {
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
            m_loading = true;
            m_loadWait->start();
            m_view->load(step.url);
            return;
        }
    }
    m_queue.clear();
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
    m_loading = false;
    m_loadWait->stop();
    // Not from inside the view's own report of the end.
    QMetaObject::invokeMethod(this, &WebEnginePane::startNext, Qt::QueuedConnection);
}

void WebEnginePane::onLoadWaitOver()
{
    m_loading = false;
    startNext();
}
