// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <optional>

// Read access to the system's registry of settings, as far as the program
// needs it: text values under the machine-wide root.
class Registry
{
public:
    enum class Root { LocalMachine };

    virtual ~Registry() = default;
    // The text value, or nothing when the key or value cannot be opened or is no text.
    virtual std::optional<QString> readText(Root root, const QString &keyName, const QString &valueName) const = 0;
};
