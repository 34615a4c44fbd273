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
    QLabel *m_disclaimer = nullptr;
    QCheckBox *m_agreeCheck = nullptr;
    QPushButton *m_weiterButton = nullptr;
    QPushButton *m_beendenButton = nullptr;
};
