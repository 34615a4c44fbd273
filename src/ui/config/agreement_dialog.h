// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/platform/platform.h"

#include <QPointer>
#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;

// The disclaimer of a first run. It stands alone on the screen; the
// configuration dialog waits unseen and disabled until "Weiter" hands over.
class AgreementDialog final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AgreementDialog)

public:
    AgreementDialog(Platform &platform, QWidget *configDialog, QWidget *parent = nullptr);

    static QString disclaimerText();
    bool accepted() const { return m_accepted; }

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
    bool m_accepted = false;
};
