// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/platform/instance_test.h"

#include <QObject>

// The one copy of the program that runs per program directory and user. A
// later start does not run beside it (two tray icons, every call shown and
// logged twice, two writers on the same files): it asks the running copy to
// show its main window and ends.
class SingleInstance : public QObject, public InstanceTest
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SingleInstance)

public:
    enum class Claim {
        Running,     // this process is the running copy now
        OtherShown,  // a copy runs already and was asked to show itself
        OtherSilent, // a copy holds the program directory but gave no answer
    };

    using QObject::QObject;

    // For an ordinary start: becomes the running copy, or asks the one that
    // runs to come to the front.
    virtual Claim claim() = 0;
    // For a start that sends a message and ends: it runs beside the running
    // copy without claiming anything; anotherInstanceRunning() says whether
    // one runs.
    virtual void lookOnly() = 0;

signals:
    // A later start asked the running copy to show its main window.
    void showWanted();
};
