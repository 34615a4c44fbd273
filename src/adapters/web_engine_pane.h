#pragma once

#include "core/platform/browser_pane.h"

#include <QObject>
#include <QPointer>
#include <QQueue>
#include <QUrl>
#include <functional>

class QTimer;
class QWebEngineLoadingInfo;
class QWebEngineView;

// The visible browser on a QWebEngineView, with a private profile kept in
// memory only.
//
// A load() of the view cancels the load before it, and a request cancelled
// that early never reaches the box. So the program's navigations (and the
// history steps among them) queue: the next one starts when the view reports
// the previous one finished (or failed), or loadWaitMs after the view reported
// it began, so that a box that does not answer holds the queue up for a few
// seconds only. Links the user follows inside the page are not queued.
class WebEnginePane final : public QObject, public BrowserPane
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WebEnginePane)

public:
    using ExternalHandler = std::function<void(const QUrl &)>;

    // ftp, telnet and mailto addresses go to externalHandler; without one,
    // to the desktop's handler for the scheme.
    explicit WebEnginePane(ExternalHandler externalHandler = {}, int loadWaitMs = 5000);
    ~WebEnginePane() override;

    void navigate(const QString &address) override;
    void goBack() override;
    void goForward() override;
    QWidget *widget() override;

private:
    struct Step
    {
        enum class Kind { Load, Back, Forward } kind;
        QUrl url;
    };

    void enqueue(const Step &step);
    void startNext();
    void onLoadingChanged(const QWebEngineLoadingInfo &info);
    void onLoadWaitOver();

    ExternalHandler m_externalHandler;
    QPointer<QWebEngineView> m_view;
    QTimer *m_loadWait;
    QQueue<Step> m_queue;
    bool m_loading = false;
};
