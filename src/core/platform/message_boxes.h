// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

struct MessageRequest
{
    enum class Icon { None, Information, Question, Warning, Critical };
    enum class Buttons { Ok, YesNo };
    enum class Answer { Ok, Yes, No };

    Icon icon = Icon::None;
    Buttons buttons = Buttons::Ok;
    Answer defaultButton = Answer::Ok;
    QString title;
    QString text;

    // A box with an OK button only.
    static MessageRequest message(Icon icon, const QString &title, const QString &text)
    {
        return {icon, Buttons::Ok, Answer::Ok, title, text};
    }
    static MessageRequest question(Icon icon, Answer defaultButton, const QString &title, const QString &text)
    {
        return {icon, Buttons::YesNo, defaultButton, title, text};
    }
};

struct FileOpenRequest
{
    QString title;
    QString filterDescription; // text before the bar of the filter
    QString filterPattern;     // patterns separated by ';', e.g. "*.exe;*.com"
    // The file is a program to start: where programs are known by their file
    // mode rather than their name, the dialog also offers every executable
    // file, and all files.
    bool executables = false;
};

// Message boxes and the file-open dialog: one request in, the answer out.
class MessageBoxes
{
public:
    virtual ~MessageBoxes() = default;
    virtual MessageRequest::Answer show(const MessageRequest &request) = 0;
    // The chosen file's full path, or an empty text when the user cancelled.
    virtual QString openFileName(const FileOpenRequest &request) = 0;
};
