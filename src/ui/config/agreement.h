#pragma once

#include "core/platform/platform.h"

#include <QPointer>
#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;

// The disclaimer of a first run. It stands in front of the configuration
// dialog, which waits minimised and disabled until "Weiter" hands over.
class agreement final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(agreement)

public:
    agreement(Platform &platform, QWidget *configDialog, QWidget *parent = nullptr);

    static QString disclaimerText();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void checkToggled(bool checked);
    void weiterClicked();
    void beendenClicked();

    Platform m_platform;
    QPointer<QWidget> m_configDialog;
    QLabel *m_label1 = nullptr;
    QCheckBox *m_check1 = nullptr;
    QPushButton *m_command1 = nullptr;
    QPushButton *m_command2 = nullptr;
};
