#include "adapters/process_starter.h"

#include <QFileInfo>
#include <QProcess>

bool ProcessStarter::start(const QString &commandLine, ShowHint)
{
    // The command line comes unquoted, so a program path may hold blanks: the
    // longest leading part that names an existing file is the program, the
    // rest its arguments.
    for (qsizetype end = commandLine.size(); end > 0; end = commandLine.lastIndexOf(u' ', end - 1)) {
        const QString program = commandLine.left(end);
        if (QFileInfo(program).isFile())
            return QProcess::startDetached(program, QProcess::splitCommand(commandLine.mid(end + 1)));
        if (end == 0)
            break;
    }
    QStringList words = QProcess::splitCommand(commandLine);
    if (words.isEmpty())
        return false;
    const QString program = words.takeFirst();
    return QProcess::startDetached(program, words);
}
