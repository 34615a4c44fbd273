#pragma once

#include "core/box/config_file.h"
#include "core/platform/program_starter.h"

#include <QString>

// What a connection or tool button of the main window does with the
// configured paths: open an address in the browser pane, start a program, or
// tell the user that no path was configured.
struct BoxToolAction
{
    enum class Kind { Navigate, Start, ReportMissingPath };

    Kind kind = Kind::Navigate;
    QString address;     // Navigate
    QString commandLine; // Start
    ProgramStarter::ShowHint hint = ProgramStarter::ShowHint::Hidden;
    QString message; // ReportMissingPath
    // Start: a console program, which shows nothing unless a terminal
    // window is opened for it.
    bool inTerminal = false;

    bool operator==(const BoxToolAction &) const = default;
};

namespace BoxTool {

enum class Tool { DreamEdit, DreamboxEdit, DreamUp, DreamUpLan };

// Paths as the main window holds them: tool paths empty when not configured,
// client paths "no".
BoxToolAction ftp(const QString &ftp_path, const QString &boxip);
BoxToolAction telnet(const QString &telnet_path, const QString &boxip);
BoxToolAction tool(Tool tool, const QString &path);
QString missingPathMessage(Tool tool);

} // namespace BoxTool
