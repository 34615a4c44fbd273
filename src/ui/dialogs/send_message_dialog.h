// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/box/equipment_settings.h"
#include "core/platform/browser.h"

#include <QWidget>
#include <functional>

class QPlainTextEdit;
class QPushButton;

// A free text to the box's screen. Deletes itself when it closes, so every
// opening starts with an empty text.
class SendMessageDialog final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SendMessageDialog)

public:
    // No boxType: an Enigma1 box.
    SendMessageDialog(Browser &pane, std::function<QString()> boxip,
                      std::function<EquipmentSettings::BoxType()> boxType = {}, QWidget *parent = nullptr);

    // The typed text with CR LF line breaks, as it goes to the box.
    QString messageText() const;

private:
    void sendClicked();

    Browser &m_pane;
    std::function<QString()> m_boxip;
    std::function<EquipmentSettings::BoxType()> m_boxType;
    QPlainTextEdit *m_textField = nullptr;
    QPushButton *m_sendButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
};
