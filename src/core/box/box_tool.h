// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/box/config_file.h"
#include "core/platform/program_starter.h"

#include <QString>

// What a connection or tool button of the main window does with the
// configured paths: open an address in the browser pane, hand one to the
// desktop's program for its scheme, start a program, or tell the user that
// no path was configured.
struct BoxToolAction
{
    enum class Kind { Navigate, Open, Start, ReportMissingPath };

    Kind kind = Kind::Navigate;
    QString address;     // Navigate, Open
    QString commandLine; // Start
    ProgramStarter::ShowHint hint = ProgramStarter::ShowHint::Hidden;
    // ReportMissingPath: the message. Open and Start: what the user reads
    // when the address could not be opened or the program not started
    // (see BoxTool::failureText).
    QString message;
    // Start: a console program, which shows nothing unless a terminal
    // window is opened for it.
    bool inTerminal = false;

    bool operator==(const BoxToolAction &) const = default;
};

namespace BoxTool {

enum class Tool { DreamEdit, DreamboxEdit, DreamUp, DreamUpLan };

// Paths as the main window holds them: tool paths empty when not configured,
// client paths "no". Without a client, the box's address goes to the
// desktop's program for ftp or telnet addresses, on the protocol's own port:
// the port of the box address is its web interface's.
BoxToolAction ftp(const QString &ftp_path, const QString &boxip);
BoxToolAction telnet(const QString &telnet_path, const QString &boxip);
BoxToolAction tool(Tool tool, const QString &path);
QString missingPathMessage(Tool tool);
// "Kontakt": a mail to the maker, through the desktop's mail program.
BoxToolAction contact(const QString &mailAddress);

// The message box text for an Open or Start that failed; reason is what the
// starter said, if anything.
QString failureText(const BoxToolAction &action, const QString &reason);

} // namespace BoxTool
