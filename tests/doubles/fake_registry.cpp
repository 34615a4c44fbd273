// SPDX-License-Identifier: GPL-3.0-or-later
#include "fake_registry.h"

// A value is found only under exactly the root, key and value name given to setText(); any other
// combination reads as absent.
std::optional<QString> FakeRegistry::readText(Root root, const QString &keyName, const QString &valueName) const
{
    const auto it = m_values.constFind({root, keyName, valueName});
    if (it == m_values.constEnd())
        return std::nullopt;
    return *it;
}

// Setting the same triple again replaces its text.
void FakeRegistry::setText(Root root, const QString &keyName, const QString &valueName, const QString &text)
{
    m_values.insert({root, keyName, valueName}, text);
}
