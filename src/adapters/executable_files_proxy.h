// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSortFilterProxyModel>

class QFileInfo;

// Sits between a file dialog and its file system model: marks programs
// (executable files, and Windows programs, which carry no executable bit)
// with a program icon and the type "Programm", and can hide all other files.
class ExecutableFilesProxy final : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    static bool isProgram(const QFileInfo &file);

    void setProgramsOnly(bool on);

    QVariant data(const QModelIndex &index, int role) const override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    bool m_programsOnly = false;
};
