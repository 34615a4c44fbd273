// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <functional>

// Starts an outside program from one command line, never through a shell. A
// console program asks for a terminal window to run in.
class ProgramStarter
{
public:
    enum class ShowHint { Hidden = 0, NormalWithFocus = 1 };
    // Why an address could not be opened, in German, for the user.
    using OpenFailed = std::function<void(const QString &reason)>;

    virtual ~ProgramStarter() = default;
    virtual bool start(const QString &commandLine, ShowHint hint, bool inTerminal) = 0;

    // Hands an address (ftp://, telnet://, mailto:) to the desktop's program
    // for its scheme without waiting for it. Where none takes it, failed is
    // called, at once or later from the event loop.
    virtual void open(const QString &address, const OpenFailed &failed) = 0;
};
