// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/platform/program_starter.h"

#include <QProcessEnvironment>
#include <QStringList>

// Splits the command line as a shell would quote it, but runs no shell. The
// show hint has no counterpart here: programs open their own windows. A
// console program is handed to the user's terminal emulator, found through
// the environment given here (TERMINAL, PATH). Addresses are opened with the
// program the desktop has for their scheme.
class ProcessStarter final : public ProgramStarter
{
public:
    explicit ProcessStarter(const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());

    bool start(const QString &commandLine, ShowHint hint, bool inTerminal) override;
    // Through xdg-open, whose exit status says whether a program took the
    // address. What xdg-open and the program print goes to the log.
    void open(const QString &address, const OpenFailed &failed) override;

    // The terminal emulator and the option after which it takes the program
    // and its arguments as separate words; empty when none is found.
    QStringList terminalCommand() const;

private:
    QString findProgram(const QString &name) const;

    QProcessEnvironment m_environment;
};
