// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/program/startup.h"

#include "core/files/file_names.h"
#include "core/files/text_file.h"
#include "core/program/maker_info.h"

using namespace Qt::StringLiterals;

namespace Startup {

// Keeps the number tables in their order and puts the caller settings just before the last one, so
// tables A, B and C give the order A, B, caller settings, C. firstMissingFile checks in this
// order.
QStringList requiredFiles()
{
    QStringList names = FileNames::numberTables();
    names.insert(names.size() - 1, FileNames::CallerSettings);
    return names;
}

std::optional<QString> firstMissingFile(const ProgramDirectory &directory)
{
    // Stops at the first name the directory lacks, so only one missing file is reported even when
    // several are absent.
    for (const QString &name : requiredFiles()) {
        if (!directory.hasFile(name))
            return name;
    }
    return std::nullopt;
}

QString missingComponentsMessage()
{
    // main shows this same text in the box and on the terminal.
    return u"Es wurden nicht alle Programmkomponenten gefunden. Laden Sie sich bitte die Aktuelle Version von "_s +
           MakerInfo::webSite() + u" herunter und führen Sie Setup erneut aus."_s;
}

QStringList savedFiles()
{
    return {FileNames::Config,  FileNames::CallerSettings, FileNames::PhoneBook, FileNames::ColumnWidths,
            FileNames::CallLog, FileNames::Debug,          FileNames::Debug2};
}

int removeStaleTemporaries(const ProgramDirectory &directory)
{
    // Only the names from savedFiles, looked for in the data path, are handed on; the count is
    // what TextFile reports.
    return TextFile::removeStaleTemporaries(directory.dataPath(), savedFiles());
}

QString commandLineText(const QStringList &arguments)
{
    // Joins with single blanks: "/sndmsg", "Hallo" and "Welt" give "/sndmsg Hallo Welt"; no
    // arguments give an empty text.
    return arguments.join(u' ');
}

std::optional<QString> sndmsgText(const QString &commandLineText)
{
    static const QString Switch = u"/sndmsg "_s;
    // The blank is part of the switch, so "/sndmsg" alone or "/SNDMSG x" count as ordinary starts.
    // "/sndmsg " gives an empty message rather than nothing.
    if (!commandLineText.startsWith(Switch))
        return std::nullopt;
    return commandLineText.mid(Switch.size());
}

} // namespace Startup
