// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class Timer;
class TimerSource;

// The call popup on the PC: the call text for ten seconds.
class CallPopup final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CallPopup)

public:
    // What the popups loaded from now on count their life on; nullptr (as
    // at start) for the system's timers. Tests let the ten seconds pass at once.
    static void setTimerSource(TimerSource *timers);

    // Loads the popup with popuptext and brings it up. A popup that is still
    // up takes the new text and lives ten seconds from now.
    static CallPopup *showCall(const QString &popuptext);

    static QString labelText(const QString &popuptext);

    // How long a call stays on the PC, in the popup and in a notification.
    static constexpr int LifeMs = 10000;

private:
    explicit CallPopup(const QString &popuptext);
    void showText(const QString &popuptext);
    void raiseWindow();

    QLabel *m_callText = nullptr;
    Timer *m_closeTimer = nullptr;
    static QPointer<CallPopup> s_loaded;
    static TimerSource *s_timers;
};
