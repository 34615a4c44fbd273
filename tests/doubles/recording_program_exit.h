/*
 * Counts the requests to end the program instead of ending it.
 */
#pragma once

#include "core/platform/program_exit.h"

class RecordingProgramExit final : public ProgramExit
{
public:
    void endNow() override { ++endCount; }
    int endCount = 0;
};
