// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/files/program_directory.h"

#include "core/files/file_names.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

// forProgram looks for this file in the executable's folder.
const QString ProgramDirectory::InstalledMarker = u"fernpult.installed"_s;

namespace {
// Shipped, and copied to the user's data folder before the first start there.
const QString &DefaultCallerSettings = FileNames::CallerSettings;
} // namespace

QString ProgramDirectory::file(const QString &fileName) const
{
    // Only the shipped number tables come from the executable's folder. Every other name, known or
    // not, goes to the data folder. The list is built once.
    static const QStringList shippedTables = FileNames::numberTables();
    return (shippedTables.contains(fileName) ? m_path : m_dataPath) + u'/' + fileName;
}

bool ProgramDirectory::hasFile(const QString &fileName) const
{
    // A directory of that name does not count.
    return QFileInfo(file(fileName)).isFile();
}

QString ProgramDirectory::userDataPath(const QString &xdgDataHome, const QString &home)
{
    // A relative XDG_DATA_HOME is invalid and to be ignored.
    const QString base = QDir::isAbsolutePath(xdgDataHome) ? xdgDataHome : home + u"/.local/share"_s;
    // cleanPath drops a trailing or doubled separator, so a base of "/data/" or "/data" gives the
    // same "/data/fernpult".
    return QDir::cleanPath(base + u"/fernpult"_s);
}

ProgramDirectorySetup ProgramDirectory::forProgram(const QString &programPath, const QString &userDataPath)
{
    const QFileInfo folder(programPath);
    // Both must hold for a portable setup: the folder is writable and it has no installed marker.
    if (folder.isWritable() && !QFileInfo::exists(programPath + u'/' + InstalledMarker))
        return {.directory = ProgramDirectory(programPath), .error = {}};

    // mkpath also succeeds when the folder already exists, so this runs on every start.
    if (!QDir().mkpath(userDataPath))
        return {.directory = std::nullopt,
                .error =
                    u"Der Ordner %1 für die Einstellungen und Listen des Programms konnte nicht angelegt werden."_s.arg(
                        QDir::toNativeSeparators(userDataPath))};
    ProgramDirectory directory(programPath, userDataPath);
    const QString settings = directory.file(DefaultCallerSettings);
    const QString shipped = programPath + u'/' + DefaultCallerSettings;
    // The copy is made only when the user's settings are missing and the shipped file exists. An
    // existing copy is never overwritten, and with no shipped file nothing is copied.
    if (!QFileInfo::exists(settings) && QFileInfo(shipped).isFile()) {
        if (!QFile::copy(shipped, settings))
            return {.directory = std::nullopt,
                    .error = u"Die Datei %1 konnte nicht in den Ordner %2 kopiert werden."_s.arg(
                        DefaultCallerSettings, QDir::toNativeSeparators(userDataPath))};
        // A copy keeps the shipped file's read-only mode; the user's copy is theirs to change.
        QFile::setPermissions(settings, QFile::permissions(settings) | QFileDevice::WriteOwner);
    }
    // The result of the permission change is not checked, so it cannot fail the setup.
    return {.directory = directory, .error = {}};
}
