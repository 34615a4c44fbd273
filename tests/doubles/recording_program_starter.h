#pragma once

#include "core/platform/program_starter.h"

#include <QList>

class RecordingProgramStarter final : public ProgramStarter
{
public:
    bool start(const QString &commandLine, ShowHint hint, bool inTerminal) override
    {
        started.append({commandLine, hint, inTerminal});
        return result;
    }

    struct Start
    {
        QString commandLine;
        ShowHint hint;
        bool inTerminal = false;
    };
    QList<Start> started;
    bool result = true;
};
