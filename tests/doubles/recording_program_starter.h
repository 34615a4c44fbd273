// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/platform/program_starter.h"

#include <QList>
#include <QStringList>

class RecordingProgramStarter final : public ProgramStarter
{
public:
    // Records every start with its command line, hint and terminal flag; result is the answer
    // given to each call.
    bool start(const QString &commandLine, ShowHint hint, bool inTerminal) override
    {
        started.append({commandLine, hint, inTerminal});
        return result;
    }

    // Records the address. failed is called with openFailure only when openFailure is non-empty
    // and a callback was given.
    void open(const QString &address, const OpenFailed &failed) override
    {
        opened.append(address);
        if (!openFailure.isEmpty() && failed)
            failed(openFailure);
    }

    struct Start
    {
        QString commandLine;
        ShowHint hint;
        bool inTerminal = false;
    };
    QList<Start> started;
    bool result = true;
    QStringList opened;
    // Why the desktop could not open an address; empty when it could.
    QString openFailure;
};
