// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/dialogs/send_message_dialog.h"

#include "core/box/box_request.h"
#include "ui/common/screen_centre.h"
#include "ui/common/text_room.h"
#include "ui/common/twips.h"
#include "ui/common/window_building.h"
#include "ui/common/window_flags.h"

#include <QPlainTextEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

// Positions come in twips and Twips turns them into pixels; TextRoom::makeRoom runs after all
// children exist so it can grow them for their texts. The box address and type are fetched through
// the callbacks at send time, not copied here.
SendMessageDialog::SendMessageDialog(Browser &pane, std::function<QString()> boxip,
                                     std::function<EquipmentSettings::BoxType()> boxType, QWidget *parent)
    : QWidget(parent, WindowFlags::fixedCloseOnly(Qt::Tool)), m_pane(pane), m_boxip(std::move(boxip)),
      m_boxType(std::move(boxType))
{
    setObjectName(u"sendmessage"_s);
    centreOnFirstShow(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(u"Nachricht senden"_s);
    setFixedSize(Twips::size(4680, 3090));

    m_textField = WindowBuilding::placed(new QPlainTextEdit(this), u"Text1"_s, Twips::rect(120, 120, 4335, 2415));
    // Tab moves on to Senden instead of inserting a tab character.
    m_textField->setTabChangesFocus(true);
    m_sendButton = WindowBuilding::button(this, u"Command1"_s, u"Senden"_s, Twips::rect(720, 2640, 1455, 375));
    m_cancelButton = WindowBuilding::button(this, u"Command2"_s, u"Abbrechen"_s, Twips::rect(2400, 2640, 1455, 375));
    TextRoom::makeRoom(this);

    setTabOrder(m_textField, m_sendButton);
    setTabOrder(m_sendButton, m_cancelButton);
    m_textField->setFocus();

    connect(m_sendButton, &QPushButton::clicked, this, &SendMessageDialog::sendClicked);
    connect(m_cancelButton, &QPushButton::clicked, this, &SendMessageDialog::close);
}

// For example "Zeile1\nZeile2" becomes "Zeile1\r\nZeile2".
QString SendMessageDialog::messageText() const
{
    // The box gets the lines as a Windows text box hands them over.
    return m_textField->toPlainText().replace(u'\n', u"\r\n"_s);
}

// An empty callback gives an empty address or the default box type. The message request goes
// first, then the start page; close then deletes the widget.
void SendMessageDialog::sendClicked()
{
    const QString address = m_boxip ? m_boxip() : QString();
    const EquipmentSettings::BoxType type = m_boxType ? m_boxType() : EquipmentSettings::BoxType::Enigma1;
    m_pane.navigate(BoxRequest::address(type, BoxRequest::Page::Message, address, messageText()));
    m_pane.navigate(BoxRequest::address(type, BoxRequest::Page::StartPage, address));
    close();
}
