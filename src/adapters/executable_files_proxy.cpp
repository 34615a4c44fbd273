// SPDX-License-Identifier: GPL-3.0-or-later
#include "adapters/executable_files_proxy.h"

#include <QApplication>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIcon>
#include <QStyle>

using namespace Qt::StringLiterals;

namespace {

// Column index in QFileSystemModel's layout.
constexpr int TypeColumn = 2; // QFileSystemModel: name, size, type, date

// Any other source model yields an empty QFileInfo, which isProgram rejects because isFile() is
// false.
QFileInfo fileInfoOf(const QAbstractItemModel *model, const QModelIndex &sourceIndex)
{
    const auto *files = qobject_cast<const QFileSystemModel *>(model);
    return files ? files->fileInfo(sourceIndex) : QFileInfo();
}

} // namespace

bool ExecutableFilesProxy::isProgram(const QFileInfo &file)
{
    if (!file.isFile())
        return false;
    const QString suffix = file.suffix().toLower();
    // The suffix is compared in lowercase, so "SETUP.EXE" counts as a program just as an
    // executable file does.
    return file.isExecutable() || suffix == u"exe"_s || suffix == u"com"_s;
}

void ExecutableFilesProxy::setProgramsOnly(bool on)
{
    // Setting the same value again does not refilter.
    if (m_programsOnly == on)
        return;
    m_programsOnly = on;
    invalidateFilter();
}

QVariant ExecutableFilesProxy::data(const QModelIndex &index, int role) const
{
    // Only the icon in the name column and the text in the type column are replaced; every other
    // cell comes from the base class.
    const bool mark = (role == Qt::DecorationRole && index.column() == 0) ||
                      (role == Qt::DisplayRole && index.column() == TypeColumn);
    if (mark && isProgram(fileInfoOf(sourceModel(), mapToSource(index)))) {
        if (role == Qt::DisplayRole)
            return u"Programm"_s;
        return QIcon::fromTheme(u"application-x-executable"_s,
                                QApplication::style()->standardIcon(QStyle::SP_MediaPlay));
    }
    return QSortFilterProxyModel::data(index, role);
}

bool ExecutableFilesProxy::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (!m_programsOnly)
        return true;
    // The column 0 index is used because the file info is the same for every column of a row.
    const QFileInfo file = fileInfoOf(sourceModel(), sourceModel()->index(sourceRow, 0, sourceParent));
    // Folders stay, to walk through them.
    return file.isDir() || isProgram(file);
}
