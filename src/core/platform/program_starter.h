#pragma once

#include <QString>

// Starts an outside program from one command line, never through a shell. A
// console program asks for a terminal window to run in.
class ProgramStarter
{
public:
    enum class ShowHint { Hidden = 0, NormalWithFocus = 1 };

    virtual ~ProgramStarter() = default;
    virtual bool start(const QString &commandLine, ShowHint hint, bool inTerminal) = 0;
};
