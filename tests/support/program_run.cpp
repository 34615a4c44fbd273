// SPDX-License-Identifier: GPL-3.0-or-later
#include "program_run.h"

#include "core/box/config_file.h"
#include "core/files/text_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

// Builds the run step by step, and any failing step returns early with m_valid still false, so a
// test must check isValid() before it uses the run.
ProgramRun::ProgramRun() : m_root(std::make_unique<QTemporaryDir>())
{
    m_directory = m_root->filePath(QStringLiteral("Programme mit Leerzeichen/Fernpult"));
    // mkpath also creates the intermediate directory, whose name holds blanks.
    if (!QDir().mkpath(m_directory))
        return;
    // The program and its line helper, which it starts from its own directory.
    // A hard link where the file system allows it, else a copy: a symbolic link
    // would make the program find its own directory in the build tree.
    for (const QString &executable : {QStringLiteral(FERNPULT_EXECUTABLE), QStringLiteral(FERNPULT_LINE_EXECUTABLE)}) {
        const QString target = filePath(QFileInfo(executable).fileName());
        // ::link returns nonzero when a hard link cannot be made, for example across file systems;
        // only then is the file copied, and only a failed copy ends the setup.
        if (::link(QFile::encodeName(executable).constData(), QFile::encodeName(target).constData()) != 0 &&
            !QFile::copy(executable, target))
            return;
    }
    // Every regular file of the source tree's data directory is copied beside the executables;
    // QDir::Files leaves out subdirectories.
    const QDir data(QStringLiteral(FERNPULT_SOURCE_DIR "/data"));
    for (const QString &name : data.entryList(QDir::Files)) {
        if (!QFile::copy(data.filePath(name), filePath(name)))
            return;
    }
    m_valid = true;
}

// A program still running when the run ends is killed and given up to five seconds to finish,
// before the temporary directory goes away.
ProgramRun::~ProgramRun()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

// Only the box address is set; every other value stays as a default-constructed ConfigValues holds
// it.
bool ProgramRun::writeConfig(const QString &boxAddress, bool callerDisplayAtStart)
{
    ConfigValues values;
    values.boxip = boxAddress;
    return ConfigFile::WriteConfigFile(filePath(QStringLiteral("config.ini")), values, callerDisplayAtStart);
}

bool ProgramRun::writeLines(const QString &name, const QStringList &lines)
{
    return TextFile::writeLines(filePath(name), lines);
}

QStringList ProgramRun::readLines(const QString &name) const
{
    return TextFile::readLines(filePath(name)).value_or(QStringList());
}

namespace {

// Succeeds only when the file opens and every byte is written; WriteOnly truncates an existing
// file.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

bool ProgramRun::writeFile(const QString &name, const QByteArray &bytes)
{
    return writeBytes(filePath(name), bytes);
}

// Writes into the temporary root, which start() makes the program's HOME.
bool ProgramRun::writeHomeFile(const QString &name, const QByteArray &bytes)
{
    return writeBytes(m_root->filePath(name), bytes);
}

bool ProgramRun::start(const QStringList &arguments)
{
    // The program runs headless, its HOME and XDG_RUNTIME_DIR in the temporary root, with a German
    // UTF-8 locale; LC_ALL and LC_TIME are removed because either would override LANG.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("HOME"), m_root->path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_root->path());
    environment.insert(QStringLiteral("LANG"), QStringLiteral("de_DE.UTF-8"));
    environment.remove(QStringLiteral("LC_ALL"));
    environment.remove(QStringLiteral("LC_TIME"));
    m_process.setProcessEnvironment(environment);
    m_process.setWorkingDirectory(m_root->path());
    m_process.start(filePath(QStringLiteral("fernpult")), arguments);
    return m_process.waitForStarted(20000);
}

// Standard error is only read here, so the bytes are kept in m_errors and each call returns
// everything collected so far.
QByteArray ProgramRun::errorOutput()
{
    m_errors += m_process.readAllStandardError();
    return m_errors;
}
