// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <functional>
#include <utility>

// A browser instance as the program uses it: hand it an address, walk its
// history. A browser that learns how a request ended tells the outcome
// handler, if one is set: failure is empty when the box answered with a 2xx
// status, else the reason in German.
class Browser
{
public:
    using OutcomeHandler = std::function<void(const QString &address, const QString &failure)>;

    virtual ~Browser() = default;
    virtual void navigate(const QString &address) = 0;
    virtual void goBack() = 0;
    virtual void goForward() = 0;

    void setOutcomeHandler(OutcomeHandler handler) { m_outcome = std::move(handler); }

protected:
    void reportOutcome(const QString &address, const QString &failure) const
    {
        if (m_outcome)
            m_outcome(address, failure);
    }

private:
    OutcomeHandler m_outcome;
};
