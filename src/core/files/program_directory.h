// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Where the program's files live. A portable program keeps every file in the
// directory of its executable. An installed one cannot write there: its
// shipped tables stay in the program's folder, and the files it writes
// (settings, phone book, column widths, call log, diagnostics) live in the
// user's data folder.
class ProgramDirectory final
{
public:
    // Every file in one folder.
    explicit ProgramDirectory(QString path) : m_path(path), m_dataPath(std::move(path)) {}
    ProgramDirectory(QString path, QString dataPath) : m_path(std::move(path)), m_dataPath(std::move(dataPath)) {}

    // The folder of the executable and the shipped tables.
    const QString &path() const { return m_path; }
    // The folder of the files the program writes; path() when it is portable.
    const QString &dataPath() const { return m_dataPath; }
    bool isPortable() const { return m_path == m_dataPath; }

    // fileName without a leading separator, e.g. "config.ini"
    QString file(const QString &fileName) const;
    bool hasFile(const QString &fileName) const;

    // A file in the program's folder that marks a packaged installation: its
    // files go to the user's data folder even where the folder is writable
    // (for root, say).
    static const QString InstalledMarker;
    // The user's data folder of the program: $XDG_DATA_HOME/fernpult, by
    // default ~/.local/share/fernpult.
    static QString userDataPath(const QString &xdgDataHome, const QString &home);

    // The program's directory for an executable in programPath: portable when
    // the folder is writable and not marked as installed; otherwise the user's
    // data folder, created when missing, with the shipped default caller
    // settings copied into it once.
    static struct ProgramDirectorySetup forProgram(const QString &programPath, const QString &userDataPath);

private:
    QString m_path;
    QString m_dataPath;
};

struct ProgramDirectorySetup
{
    std::optional<ProgramDirectory> directory;
    QString error; // why there is none, in German
};
