// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/platform/browser_pane.h"
#include "recording_browser.h"

class QWidget;

// The recording browser as the main window's visible pane; the widget is an
// empty placeholder.
class RecordingBrowserPane final : public RecordingBrowserOf<BrowserPane>
{
public:
    QWidget *widget() override;

private:
    QWidget *m_widget = nullptr;
};
