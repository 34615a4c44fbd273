// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWebEngineUrlRequestInterceptor>

// Reports each request for a whole page at the moment the web engine issues
// it, before any answer: the one sign that a load has left for the box.
class MainFrameRequestWatch final : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MainFrameRequestWatch)

public:
    explicit MainFrameRequestWatch(QObject *parent = nullptr);

    void interceptRequest(QWebEngineUrlRequestInfo &info) override;

signals:
    void requestIssued(const QUrl &url);
};
