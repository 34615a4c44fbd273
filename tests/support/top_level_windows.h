// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>
#include <QStringList>
#include <QWidget>

// Windows that the windows under test open by themselves.
inline QWidget *findTopLevel(const QString &name, bool visibleOnly = false)
{
    // Walks the application's current top-level widgets and returns the first whose object name
    // matches; hidden ones match too unless visibleOnly is set.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == name && (!visibleOnly || widget->isVisible()))
            return widget;
    }
    // nullptr when no window matches.
    return nullptr;
}

inline void deleteTopLevels(const QStringList &names)
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        // Every top-level with a listed name is deleted, not only the first one.
        if (names.contains(widget->objectName()))
            delete widget;
    }
}
