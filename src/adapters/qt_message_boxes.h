// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/platform/message_boxes.h"

// Declared but not used by anything in this header.
class QWidget;

// Answers each request with a modal Qt message box or file dialog and returns only after the user
// has closed it.
class QtMessageBoxes final : public MessageBoxes
{
public:
    MessageRequest::Answer show(const MessageRequest &request) override;
    QString openFileName(const FileOpenRequest &request) override;
};
