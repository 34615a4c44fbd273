// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/platform/program_starter.h"
#include "core/platform/registry.h"

#include <QString>

// The about box's way to the system information program: two registry
// values name it, the program start runs it.
namespace SystemInfoStarter {

// The text value of SubKeyRef under KeyName, in KeyVal; false (and KeyVal
// empty) when it cannot be read. The registry is only read, never opened for
// writing.
bool GetKeyValue(const Registry &registry, Registry::Root KeyRoot, const QString &KeyName, const QString &SubKeyRef,
                 QString &KeyVal);

// True when a program was started; false when none is known or its start
// failed, and the caller tells the user it is not available.
bool StartSysInfo(const Registry &registry, ProgramStarter &programStarter);

} // namespace SystemInfoStarter
