// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

// A temporary program directory with the built executable and the shipped
// data files, and the real program started in it.
class ProgramRun final
{
public:
    // The directory's path holds blanks on purpose.
    ProgramRun();
    ~ProgramRun();

    [[nodiscard]] bool isValid() const { return m_valid; }
    QString directory() const { return m_directory; }
    QString filePath(const QString &name) const { return m_directory + u'/' + name; }
    [[nodiscard]] bool writeConfig(const QString &boxAddress, bool callerDisplayAtStart = false);
    // A file of the program directory, Windows-1252 with CR LF.
    [[nodiscard]] bool writeLines(const QString &name, const QStringList &lines);
    QStringList readLines(const QString &name) const;
    // A file of the program directory, byte for byte (fernpult.ini, say).
    [[nodiscard]] bool writeFile(const QString &name, const QByteArray &bytes);
    // A file in the home directory the program runs with, e.g. ".capi20rc".
    [[nodiscard]] bool writeHomeFile(const QString &name, const QByteArray &bytes);

    // False when the program could not be started at all.
    [[nodiscard]] bool start(const QStringList &arguments = {});
    QProcess &process() { return m_process; }
    QByteArray errorOutput();

private:
    std::unique_ptr<QTemporaryDir> m_root;
    QString m_directory;
    QProcess m_process;
    QByteArray m_errors;
    bool m_valid = false;
};
