#pragma once

#include "core/platform/program_starter.h"

#include <QList>

class RecordingProgramStarter final : public ProgramStarter
{
public:
    bool start(const QString &commandLine, ShowHint hint) override
    {
        started.append({commandLine, hint});
        return result;
    }

    struct Start
    {
        QString commandLine;
        ShowHint hint;
    };
    QList<Start> started;
    bool result = true;
};
