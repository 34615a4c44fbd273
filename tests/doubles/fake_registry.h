// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/platform/registry.h"

#include <QMap>
#include <tuple>

// Text values a test puts under a root, key and value name; everything else
// cannot be opened.
class FakeRegistry final : public Registry
{
public:
    std::optional<QString> readText(Root root, const QString &keyName, const QString &valueName) const override;
    void setText(Root root, const QString &keyName, const QString &valueName, const QString &text);

private:
    QMap<std::tuple<Root, QString, QString>, QString> m_values;
};
