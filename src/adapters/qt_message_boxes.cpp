#include "adapters/qt_message_boxes.h"

#include "adapters/program_file_dialog.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

QMessageBox::Icon toIcon(MessageRequest::Icon icon)
{
    switch (icon) {
    case MessageRequest::Icon::None:
        return QMessageBox::NoIcon;
    case MessageRequest::Icon::Information:
        return QMessageBox::Information;
    case MessageRequest::Icon::Question:
        return QMessageBox::Question;
    case MessageRequest::Icon::Warning:
        return QMessageBox::Warning;
    case MessageRequest::Icon::Critical:
        return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

} // namespace

MessageRequest::Answer QtMessageBoxes::show(const MessageRequest &request)
{
    QMessageBox box(toIcon(request.icon), request.title, request.text, QMessageBox::NoButton,
                    QApplication::activeWindow());
    if (request.buttons == MessageRequest::Buttons::YesNo) {
        QPushButton *yes = box.addButton(QMessageBox::Yes);
        QPushButton *no = box.addButton(QMessageBox::No);
        yes->setText(u"&Ja"_s);
        no->setText(u"&Nein"_s);
        box.setDefaultButton(request.defaultButton == MessageRequest::Answer::Yes ? yes : no);
        box.setEscapeButton(no);
        box.exec();
        return box.clickedButton() == yes ? MessageRequest::Answer::Yes : MessageRequest::Answer::No;
    }
    box.addButton(QMessageBox::Ok);
    box.exec();
    return MessageRequest::Answer::Ok;
}

QString QtMessageBoxes::openFileName(const FileOpenRequest &request)
{
    ProgramFileDialog dialog(request, QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}
