#pragma once

#include <QWidget>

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
