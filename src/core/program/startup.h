// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/files/program_directory.h"

#include <QStringList>
#include <optional>

namespace Startup {

// The number tables and the caller display settings: without them the
// program does not start.
QStringList requiredFiles();
std::optional<QString> firstMissingFile(const ProgramDirectory &directory);
QString missingComponentsMessage();

// The files the program saves in its directory.
QStringList savedFiles();
// Removes the temporary files that saves cut short by a kill left beside the
// saved files; only for the one running copy, as another may be saving right
// now. The number of files removed.
int removeStaleTemporaries(const ProgramDirectory &directory);

// On this platform the command-line text is the program's arguments joined by
// single blanks, so that both `fernpult /sndmsg Hallo Welt` and
// `fernpult "/sndmsg Hallo Welt"` carry the text "Hallo Welt".
QString commandLineText(const QStringList &arguments);

// The message of a "/sndmsg " start (exact, case-sensitive switch with its
// blank), unchanged otherwise; nothing for an ordinary start.
std::optional<QString> sndmsgText(const QString &commandLineText);

} // namespace Startup
