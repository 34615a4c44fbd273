#include "adapters/application_exit.h"

#include <QCoreApplication>

void ApplicationExit::endNow()
{
    QCoreApplication::exit(0);
}
