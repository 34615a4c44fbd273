// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/platform/browser.h"

class QWidget;

// The visible browser: a Browser that also has a place in a window.
class BrowserPane : public Browser
{
public:
    virtual QWidget *widget() = 0;
};
