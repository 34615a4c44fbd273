// SPDX-License-Identifier: GPL-3.0-or-later
#include "adapters/main_frame_request_watch.h"

// Watches every request the web engine makes and signals the URL only when the request loads a
// whole page.
MainFrameRequestWatch::MainFrameRequestWatch(QObject *parent) : QWebEngineUrlRequestInterceptor(parent)
{}

void MainFrameRequestWatch::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    if (info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame)
        emit requestIssued(info.requestUrl());
}
