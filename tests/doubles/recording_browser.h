// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/platform/browser.h"

#include <QStringList>

// Records every address it is given and counts the steps through the history.
// A template over the interface so that the visible pane, which also needs a
// widget, records the same way.
template <typename Interface> class RecordingBrowserOf : public Interface
{
public:
    void navigate(const QString &address) override { addresses.append(address); }
    void goBack() override { ++backCount; }
    void goForward() override { ++forwardCount; }
    // The box's answer to the last address: empty for success, else the reason.
    void answerLast(const QString &failure) const { this->reportOutcome(addresses.last(), failure); }

    QStringList addresses;
    int backCount = 0;
    int forwardCount = 0;
};

using RecordingBrowser = RecordingBrowserOf<Browser>;
