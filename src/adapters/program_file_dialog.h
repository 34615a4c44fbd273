// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/platform/message_boxes.h"

#include <QFileDialog>

class ExecutableFilesProxy;

// The file-open dialog of a request. For a program it starts on the entry
// "Programme", which lists executable files only, marked as programs; the
// request's own entry and "Alle Dateien" follow.
class ProgramFileDialog final : public QFileDialog
{
    Q_OBJECT

public:
    static const QString ProgramsFilter;
    static const QString AllFilesFilter;

    explicit ProgramFileDialog(const FileOpenRequest &request, QWidget *parent = nullptr);

    ExecutableFilesProxy *programsProxy() const { return m_proxy; }

private:
    ExecutableFilesProxy *m_proxy = nullptr;
};
