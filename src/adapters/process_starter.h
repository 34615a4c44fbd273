#pragma once

#include "core/platform/program_starter.h"

// Splits the command line as a shell would quote it, but runs no shell. The
// show hint has no counterpart here: programs open their own windows.
class ProcessStarter final : public ProgramStarter
{
public:
    bool start(const QString &commandLine, ShowHint hint) override;
};
