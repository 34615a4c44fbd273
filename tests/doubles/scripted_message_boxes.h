// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/platform/message_boxes.h"

#include <QList>
#include <QStringList>
#include <functional>

// Answers message boxes from a script and records what was asked. An
// unscripted box is answered with its default button.
class ScriptedMessageBoxes final : public MessageBoxes
{
public:
    MessageRequest::Answer show(const MessageRequest &request) override;
    QString openFileName(const FileOpenRequest &request) override;

    void setNextAnswer(MessageRequest::Answer answer) { answers.append(answer); }
    void setNextFileName(const QString &fileName) { fileNames.append(fileName); }

    QList<MessageRequest> shown;
    QList<FileOpenRequest> fileRequests;
    QList<MessageRequest::Answer> answers;
    QStringList fileNames;
    // Runs while a box is "open", e.g. to check what the window looks like then.
    std::function<void(const MessageRequest &)> onShow;
};
