// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/common/wayland_session.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

// Places a top-level window in the middle of its screen's free area; under
// Wayland the compositor places it.
inline void centreOnScreen(QWidget *window)
{
    if (isWaylandSession())
        return;
    const QScreen *screen = window->screen();
    if (!screen)
        return;
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

// Centres a window when it is shown the first time; later it stays where the
// user put it. On X11 the window manager's frame is known only once the
// window is on the screen: when the frame turns out other than the one the
// window was centred with, the window is centred once more with its real frame.
class CentreOnFirstShow final : public QObject
{
public:
    explicit CentreOnFirstShow(QWidget *window) : QObject(window), m_window(window)
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::Show && !m_shown) {
            m_shown = true;
            centre();
            if (QWindow *handle = m_window->windowHandle())
                handle->installEventFilter(this);
            else
                done();
        } else if (watched == m_window && event->type() == QEvent::Hide && m_shown) {
            done();
        } else if (watched != m_window && event->type() == QEvent::Expose && m_window->windowHandle()->isExposed()) {
            if (m_window->frameGeometry().size() != m_frame)
                centre();
            done();
        }
        return false;
    }

private:
    void centre()
    {
        centreOnScreen(m_window);
        m_frame = m_window->frameGeometry().size();
    }

    void done()
    {
        m_window->removeEventFilter(this);
        if (QWindow *handle = m_window->windowHandle())
            handle->removeEventFilter(this);
        deleteLater();
    }

    QWidget *m_window;
    bool m_shown = false;
    QSize m_frame;
};

inline void centreOnFirstShow(QWidget *window)
{
    if (!isWaylandSession())
        new CentreOnFirstShow(window);
}
