/*
 * A tool window for sending a free text to the box: a text field with Senden and Abbrechen buttons
 * at fixed pixel positions. Senden builds the box's message request from the address callback and
 * the CR LF text, sends the pane there and then to the start page, and closes. WA_DeleteOnClose
 * deletes the widget on close, so each opening starts with an empty field.
 */
#include "ui/dialogs/sendmessage.h"

#include "core/box/box_request.h"
#include "ui/common/screen_centre.h"

#include <QPlainTextEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

sendmessage::sendmessage(Browser &pane, std::function<QString()> boxip, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_pane(pane), m_boxip(std::move(boxip))
{
    setObjectName(u"sendmessage"_s);
    centreOnFirstShow(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(u"Nachricht senden"_s);
    // A fixed pixel size, not scaled for the font: the children below reach out to 297 by 201 px
    // inside it.
    setFixedSize(312, 206);

    m_textField = new QPlainTextEdit(this);
    m_textField->setObjectName(u"Text1"_s);
    m_textField->setGeometry(8, 8, 289, 161);
    // Tab moves on to Senden instead of inserting a tab character.
    m_textField->setTabChangesFocus(true);

    m_sendButton = new QPushButton(u"Senden"_s, this);
    m_sendButton->setObjectName(u"Command1"_s);
    m_sendButton->setGeometry(48, 176, 97, 25);
    m_sendButton->setAutoDefault(false);

    m_cancelButton = new QPushButton(u"Abbrechen"_s, this);
    m_cancelButton->setObjectName(u"Command2"_s);
    m_cancelButton->setGeometry(160, 176, 97, 25);
    m_cancelButton->setAutoDefault(false);

    setTabOrder(m_textField, m_sendButton);
    setTabOrder(m_sendButton, m_cancelButton);
    m_textField->setFocus();

    connect(m_sendButton, &QPushButton::clicked, this, &sendmessage::sendClicked);
    connect(m_cancelButton, &QPushButton::clicked, this, &sendmessage::close);
}

QString sendmessage::messageText() const
{
    // The box gets the lines as a Windows text box hands them over.
    return m_textField->toPlainText().replace(u'\n', u"\r\n"_s);
}

void sendmessage::sendClicked()
{
    // With no callback the address is empty; it is fetched at click time, so a changed IP applies.
    const QString address = m_boxip ? m_boxip() : QString();
    m_pane.navigate(BoxRequest::address(BoxRequest::Page::Message, address, messageText()));
    m_pane.navigate(BoxRequest::address(BoxRequest::Page::StartPage, address));
    close();
}
