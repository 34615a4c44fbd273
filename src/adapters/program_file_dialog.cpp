// SPDX-License-Identifier: GPL-3.0-or-later
#include "adapters/program_file_dialog.h"

#include "adapters/executable_files_proxy.h"

#include <QComboBox>

using namespace Qt::StringLiterals;

const QString ProgramFileDialog::ProgramsFilter = u"Programme (*)"_s;
const QString ProgramFileDialog::AllFilesFilter = u"Alle Dateien (*)"_s;

ProgramFileDialog::ProgramFileDialog(const FileOpenRequest &request, QWidget *parent)
    : QFileDialog(parent, request.title)
{
    setFileMode(QFileDialog::ExistingFile);
    setAcceptMode(QFileDialog::AcceptOpen);
    const QString patterns = QString(request.filterPattern).replace(u';', u' ');
    const QString ownFilter = request.filterDescription + u" ("_s + patterns + u')';
    if (!request.executables) {
        setNameFilter(ownFilter);
        return;
    }
    // Only the dialog of Qt's own takes a proxy model; the patterns alone
    // cannot tell a program by its mode.
    setOption(QFileDialog::DontUseNativeDialog);
    m_proxy = new ExecutableFilesProxy(this);
    setProxyModel(m_proxy);
    setNameFilters({ProgramsFilter, ownFilter, AllFilesFilter});
    // The dialog tells of a filter chosen by the user only; its entry box
    // also follows a filter chosen by the program.
    const auto follow = [this](const QString &filter) { m_proxy->setProgramsOnly(filter == ProgramsFilter); };
    if (auto *entries = findChild<QComboBox *>(u"fileTypeCombo"_s))
        connect(entries, &QComboBox::currentTextChanged, m_proxy, follow);
    else
        connect(this, &QFileDialog::filterSelected, m_proxy, follow);
    selectNameFilter(ProgramsFilter);
    m_proxy->setProgramsOnly(true);
}
