#pragma once

#include <QScreen>
#include <QWidget>

// Places a top-level window in the middle of its screen's free area.
inline void centreOnScreen(QWidget *window)
{
    const QScreen *screen = window->screen();
    if (!screen)
        return;
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}
