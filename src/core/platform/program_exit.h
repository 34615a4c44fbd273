// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Ends the program at once: no further close handling of any window runs.
class ProgramExit
{
public:
    virtual ~ProgramExit() = default;
    virtual void endNow() = 0;
};
