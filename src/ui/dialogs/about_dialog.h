// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/platform/browser.h"
#include "core/platform/platform.h"

#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;

// Title, version, the maker's links and the start of the system information
// program. Deletes itself when it closes.
class AboutDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AboutDialog)

public:
    AboutDialog(Platform &platform, Browser &pane, std::function<void()> showMainWindow, QWidget *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void webSiteClicked();
    void contactClicked();
    void sysInfoClicked();

    Platform m_platform;
    Browser &m_pane;
    std::function<void()> m_showMainWindow;
    QLabel *m_webSiteLink = nullptr;
    QLabel *m_contactLink = nullptr;
    QPushButton *m_okButton = nullptr;
    QPushButton *m_sysInfoButton = nullptr;
};
