#pragma once

#include "core/platform/program_exit.h"

class ApplicationExit final : public ProgramExit
{
public:
    void endNow() override;
};
