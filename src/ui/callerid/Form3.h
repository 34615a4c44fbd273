#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;

// The call popup on the PC: the call text for ten seconds.
class Form3 final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Form3)

public:
    // Loads the popup with popuptext and brings it up. While a popup is still
    // up it is only brought up again: it keeps its first text and its time.
    static Form3 *showCall(const QString &popuptext);

    static QString labelText(const QString &popuptext);

private:
    explicit Form3(const QString &popuptext);
    void RaiseWindow();

    QLabel *m_callText = nullptr;
    static QPointer<Form3> s_loaded;
};
