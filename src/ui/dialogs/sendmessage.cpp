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
    setFixedSize(312, 206);

    m_text1 = new QPlainTextEdit(this);
    m_text1->setObjectName(u"Text1"_s);
    m_text1->setGeometry(8, 8, 289, 161);
    m_text1->setTabChangesFocus(true);

    m_command1 = new QPushButton(u"Senden"_s, this);
    m_command1->setObjectName(u"Command1"_s);
    m_command1->setGeometry(48, 176, 97, 25);
    m_command1->setAutoDefault(false);

    m_command2 = new QPushButton(u"Abbrechen"_s, this);
    m_command2->setObjectName(u"Command2"_s);
    m_command2->setGeometry(160, 176, 97, 25);
    m_command2->setAutoDefault(false);

    setTabOrder(m_text1, m_command1);
    setTabOrder(m_command1, m_command2);
    m_text1->setFocus();

    connect(m_command1, &QPushButton::clicked, this, &sendmessage::sendClicked);
    connect(m_command2, &QPushButton::clicked, this, &sendmessage::close);
}

QString sendmessage::messageText() const
{
    // The box gets the lines as a Windows text box hands them over.
    return m_text1->toPlainText().replace(u'\n', u"\r\n"_s);
}

void sendmessage::sendClicked()
{
    const QString address = m_boxip ? m_boxip() : QString();
    m_pane.navigate(BoxRequest::address(BoxRequest::Form::Message, address, messageText()));
    m_pane.navigate(BoxRequest::address(BoxRequest::Form::StartPage, address));
    close();
}
