// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// What the main window asks of the caller display (its window, its CAPI
// registration or network call source, and its poll).
class CallerDisplayControl
{
public:
    virtual ~CallerDisplayControl() = default;

    // Loads the caller display window once: registers with CAPI (or connects
    // to the network call source of fernpult.ini), reads its settings and the
    // call log. boxip is box 1's address at that moment.
    virtual void load(const QString &boxip) = 0;
    virtual bool isLoaded() const = 0;
    virtual void setPolling(bool on) = 0;
    virtual void showWindow() = 0;
    // Releases the CAPI registration and ends the connection to a network
    // call source; false when the registration could not be released.
    virtual bool release() = 0;
    virtual void saveColumnWidths() = 0;
};
