// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/box/config_file.h"

#include "core/files/text_file.h"

#include <array>

namespace {

// The member pointers list the fields in the order of the file's lines, so line i fills field i;
// WriteConfigFile spells out the same order itself, so the two must change together.
std::array<QString ConfigValues::*, 8> lineOrder()
{
    return {&ConfigValues::boxip,        &ConfigValues::dreamedit_path,  &ConfigValues::dreamboxedit_path,
            &ConfigValues::dreamup_path, &ConfigValues::dreamuplan_path, &ConfigValues::ftp_path,
            &ConfigValues::telnet_path,  &ConfigValues::capi_at_start};
}

QString unquoted(const QString &line)
{
    return line.size() < 2 ? QString() : line.mid(1, line.size() - 2);
}

QString quoted(const QString &value)
{
    return u'"' + value + u'"';
}

} // namespace

namespace ConfigFile {

std::optional<ConfigValues> ReadConfigFile(const QString &path)
{
    const std::optional<QStringList> lines = TextFile::readLines(path);
    if (!lines)
        return std::nullopt;
    ConfigValues values;
    const auto order = lineOrder();
    // Stops at whichever runs out first, so a file of three lines leaves the last five fields
    // empty.
    for (std::size_t i = 0; i < order.size() && i < std::size_t(lines->size()); ++i)
        values.*order[i] = unquoted(lines->at(qsizetype(i)));
    return values;
}

bool WriteConfigFile(const QString &path, const ConfigValues &values, bool callerDisplayAtStart)
{
    QStringList lines;
    lines.append(quoted(values.boxip));
    for (const QString *pathValue : {&values.dreamedit_path, &values.dreamboxedit_path, &values.dreamup_path,
                                     &values.dreamuplan_path, &values.ftp_path, &values.telnet_path})
        lines.append(quoted(pathValue->isEmpty() ? NotGiven.toString() : *pathValue));
    lines.append(quoted(callerDisplayAtStart ? QStringLiteral("yes") : NotGiven.toString()));
    return TextFile::writeLines(path, lines);
}

} // namespace ConfigFile
