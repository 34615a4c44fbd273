#pragma once

#include <QString>

// A browser instance as the program uses it: hand it an address, walk its
// history. It never reports back; a failure stays inside the component.
class Browser
{
public:
    virtual ~Browser() = default;
    virtual void navigate(const QString &address) = 0;
    virtual void goBack() = 0;
    virtual void goForward() = 0;
};
