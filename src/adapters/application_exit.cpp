// SPDX-License-Identifier: GPL-3.0-or-later
#include "adapters/application_exit.h"

#include <QCoreApplication>

// Makes the main event loop return 0 once control reaches it.
void ApplicationExit::endNow()
{
    QCoreApplication::exit(0);
}
