// SPDX-License-Identifier: GPL-3.0-or-later
#include "scripted_message_boxes.h"

MessageRequest::Answer ScriptedMessageBoxes::show(const MessageRequest &request)
{
    // Recorded before onShow runs, so onShow already finds this request as the last entry of
    // shown.
    shown.append(request);
    if (onShow)
        onShow(request);
    // Answers are taken first-in first-out, in the order setNextAnswer queued them.
    if (!answers.isEmpty())
        return answers.takeFirst();
    return request.defaultButton;
}

QString ScriptedMessageBoxes::openFileName(const FileOpenRequest &request)
{
    fileRequests.append(request);
    // With no queued name the result is an empty QString.
    return fileNames.isEmpty() ? QString() : fileNames.takeFirst();
}
