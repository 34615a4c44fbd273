#pragma once

#include <QString>

// Every file of the program lives in the directory of the executable.
class ProgramDirectory final
{
public:
    explicit ProgramDirectory(QString path) : m_path(std::move(path)) {}

    const QString &path() const { return m_path; }
    // fileName without a leading separator, e.g. "config.ini"
    QString file(const QString &fileName) const { return m_path + u'/' + fileName; }
    bool hasFile(const QString &fileName) const;

private:
    QString m_path;
};
