// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

// Shows a window in front of the others, ready for the keyboard.
inline void showInFront(QWidget *window)
{
    window->show();
    window->raise();
    window->activateWindow();
}

// The same for a window the user may have minimised: it comes back restored.
inline void restoreInFront(QWidget *window)
{
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    showInFront(window);
}

// Brings a window up in front of the others, restored, while the keyboard
// stays with the window the user is typing in (an incoming call shows
// itself this way). Window managers that let a program's new window take the
// keyboard from the program's own active window (openbox does) get it back.
inline void raiseWithoutFocus(QWidget *window)
{
    QPointer<QWidget> typing = QApplication::activeWindow();
    const bool quiet = window->testAttribute(Qt::WA_ShowWithoutActivating);
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->setAttribute(Qt::WA_ShowWithoutActivating, quiet);
    if (!typing || typing == window)
        return;
    QWindow *handle = window->windowHandle();
    auto *once = new QObject(handle);
    QObject::connect(handle, &QWindow::activeChanged, once, [handle, typing, once] {
        if (handle->isActive() && typing && typing->isVisible())
            typing->activateWindow();
        once->deleteLater();
    });
    // Only the activation that follows this show is taken back.
    QTimer::singleShot(1000, once, &QObject::deleteLater);
}
