#pragma once

#include <QEvent>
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

// Centres a window when it is shown the first time; later it stays where the
// user put it.
class CentreOnFirstShow final : public QObject
{
public:
    explicit CentreOnFirstShow(QWidget *window) : QObject(window) { window->installEventFilter(this); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            auto *window = static_cast<QWidget *>(watched);
            window->removeEventFilter(this);
            centreOnScreen(window);
            deleteLater();
        }
        return false;
    }
};

inline void centreOnFirstShow(QWidget *window)
{
    new CentreOnFirstShow(window);
}
