#include "core/files/program_directory.h"

#include <QFileInfo>

bool ProgramDirectory::hasFile(const QString &fileName) const
{
    return QFileInfo(file(fileName)).isFile();
}
