#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;

// The call popup on the PC: the call text for ten seconds.
class CallPopup final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CallPopup)

public:
    // Loads the popup with popuptext and brings it up. While a popup is still
    // up it is only brought up again: it keeps its first text and its time.
    static CallPopup *showCall(const QString &popuptext);

    static QString labelText(const QString &popuptext);

private:
    explicit CallPopup(const QString &popuptext);
    void raiseWindow();

    QLabel *m_callText = nullptr;
    static QPointer<CallPopup> s_loaded;
};
