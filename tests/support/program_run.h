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

    bool isValid() const { return m_valid; }
    QString directory() const { return m_directory; }
    QString filePath(const QString &name) const { return m_directory + u'/' + name; }
    bool writeConfig(const QString &boxAddress, bool callerDisplayAtStart = false);
    // A file of the program directory, Windows-1252 with CR LF.
    bool writeLines(const QString &name, const QStringList &lines);
    QStringList readLines(const QString &name) const;
    // A file in the home directory the program runs with, e.g. ".capi20rc".
    bool writeHomeFile(const QString &name, const QByteArray &bytes);

    void start(const QStringList &arguments = {});
    QProcess &process() { return m_process; }
    QByteArray errorOutput();

private:
    std::unique_ptr<QTemporaryDir> m_root;
    QString m_directory;
    QProcess m_process;
    QByteArray m_errors;
    bool m_valid = false;
};
