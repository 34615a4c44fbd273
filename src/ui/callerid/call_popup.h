#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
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

    // Loads the popup with popuptext and brings it up. While a popup is still
    // up it is only brought up again: it keeps its first text and its time.
    static CallPopup *showCall(const QString &popuptext);

    static QString labelText(const QString &popuptext);

private:
    static constexpr int LifeMs = 10000;

    explicit CallPopup(const QString &popuptext);
    void raiseWindow();

    QLabel *m_callText = nullptr;
    static QPointer<CallPopup> s_loaded;
    static TimerSource *s_timers;
};
