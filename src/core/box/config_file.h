// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <optional>

// The eight values of config.ini, in the order of its lines.
struct ConfigValues
{
    QString boxip;
    QString dreamedit_path;
    QString dreamboxedit_path;
    QString dreamup_path;
    QString dreamuplan_path;
    QString ftp_path;
    QString telnet_path;
    QString capi_at_start; // "yes" switches the caller display on at start; anything else is off

    bool callerDisplayAtStart() const { return capi_at_start == u"yes"; }
    bool operator==(const ConfigValues &) const = default;
};

namespace ConfigFile {

inline constexpr QStringView NotGiven = u"no";

// Each value is its line without the first and the last character; a line
// shorter than two characters and a missing line give an empty value. Lines
// after the eighth are ignored. Nothing when the file cannot be read.
std::optional<ConfigValues> ReadConfigFile(const QString &path);

// Writes all eight lines, each between double quotes; empty paths become "no"
// and line 8 is "yes" or "no". The old file is replaced only by a complete
// new one; false when that failed.
bool WriteConfigFile(const QString &path, const ConfigValues &values, bool callerDisplayAtStart);

} // namespace ConfigFile
