// SPDX-License-Identifier: GPL-3.0-or-later
#include "adapters/qt_message_boxes.h"

#include "adapters/program_file_dialog.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QWindow>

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

// A box or dialog lives on this function's stack for as long as it is shown.
// Parented to the active window it would die with that window, which may
// close itself meanwhile (the call popup does, after its ten seconds), and
// take the dialog with it while exec() still runs. So the dialog has no
// parent widget; it is only placed over the active window, through a
// transient parent that Qt forgets by itself when that window goes.
void placeOverActiveWindow(QWidget &dialog)
{
    dialog.setWindowModality(Qt::ApplicationModal);
    QWidget *active = QApplication::activeWindow();
    if (!active || !active->windowHandle())
        return;
    dialog.winId();
    if (QWindow *handle = dialog.windowHandle())
        handle->setTransientParent(active->windowHandle());
}

} // namespace

MessageRequest::Answer QtMessageBoxes::show(const MessageRequest &request)
{
    QMessageBox box(toIcon(request.icon), request.title, request.text, QMessageBox::NoButton);
    placeOverActiveWindow(box);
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
    ProgramFileDialog dialog(request);
    placeOverActiveWindow(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}
