// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/platform/program_exit.h"

// A ProgramExit that ends the program by leaving Qt's main event loop.
class ApplicationExit final : public ProgramExit
{
public:
    void endNow() override;
};
