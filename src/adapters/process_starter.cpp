// SPDX-License-Identifier: GPL-3.0-or-later
#include "adapters/process_starter.h"

#include "core/logging/log_categories.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace {

struct Terminal
{
    QString name;
    QString runOption; // everything after it is the program and its arguments
};

// Each of these takes the rest of its command line as the program and its
// arguments, word by word, after the option given. (gnome-terminal's and
// xfce4-terminal's -e take one text that they split themselves, so they get
// their other option.) x-terminal-emulator is Debian's choice of the user's
// terminal and promises -e this way.
const Terminal KnownTerminals[] = {
    {u"x-terminal-emulator"_s, u"-e"_s}, {u"gnome-terminal"_s, u"--"_s}, {u"konsole"_s, u"-e"_s},
    {u"xfce4-terminal"_s, u"-x"_s},      {u"mate-terminal"_s, u"-x"_s},  {u"terminator"_s, u"-x"_s},
    {u"alacritty"_s, u"-e"_s},           {u"urxvt"_s, u"-e"_s},          {u"xterm"_s, u"-e"_s},
};

QString runOptionFor(const QString &terminal)
{
    const QString name = QFileInfo(terminal).fileName();
    for (const Terminal &known : KnownTerminals)
        if (known.name == name)
            return known.runOption;
    return u"-e"_s; // what TERMINAL is commonly expected to understand
}

// xdg-open's exit status, in the user's words.
QString openFailure(int exitCode)
{
    switch (exitCode) {
    case 3:
        return u"auf diesem Rechner ist kein Programm für Adressen dieser Art eingerichtet"_s;
    case 4:
        return u"das Programm für Adressen dieser Art meldete einen Fehler"_s;
    default:
        return u"xdg-open endete mit Status %1"_s.arg(exitCode);
    }
}

} // namespace

ProcessStarter::ProcessStarter(const QProcessEnvironment &environment) : m_environment(environment)
{}

QString ProcessStarter::findProgram(const QString &name) const
{
    if (name.contains(u'/')) {
        const QFileInfo file(name);
        return file.isFile() && file.isExecutable() ? file.absoluteFilePath() : QString();
    }
    const QStringList path = m_environment.value(u"PATH"_s).split(u':', Qt::SkipEmptyParts);
    return path.isEmpty() ? QString() : QStandardPaths::findExecutable(name, path);
}

QStringList ProcessStarter::terminalCommand() const
{
    const QString chosen = m_environment.value(u"TERMINAL"_s).trimmed();
    if (!chosen.isEmpty()) {
        if (const QString terminal = findProgram(chosen); !terminal.isEmpty())
            return {terminal, runOptionFor(terminal)};
    }
    for (const Terminal &known : KnownTerminals) {
        if (const QString terminal = findProgram(known.name); !terminal.isEmpty())
            return {terminal, known.runOption};
    }
    return {};
}

bool ProcessStarter::start(const QString &commandLine, ShowHint, bool inTerminal)
{
    // The command line comes unquoted, so a program path may hold blanks: the
    // longest leading part that names an existing file is the program, the
    // rest its arguments.
    QString program;
    QStringList arguments;
    for (qsizetype end = commandLine.size(); end > 0; end = commandLine.lastIndexOf(u' ', end - 1)) {
        if (QFileInfo(commandLine.left(end)).isFile()) {
            program = commandLine.left(end);
            arguments = QProcess::splitCommand(commandLine.mid(end + 1));
            break;
        }
        if (end == 0)
            break;
    }
    if (program.isEmpty()) {
        arguments = QProcess::splitCommand(commandLine);
        if (arguments.isEmpty())
            return false;
        program = arguments.takeFirst();
    }
    if (!inTerminal)
        return QProcess::startDetached(program, arguments);

    // A program that cannot run would only flash a terminal window; it fails
    // quietly as it would without one. Its full path also keeps the terminal
    // from reading it as an option of its own.
    const QString resolved = findProgram(program);
    if (resolved.isEmpty())
        return false;
    QStringList terminal = terminalCommand();
    if (terminal.isEmpty())
        return QProcess::startDetached(resolved, arguments);
    const QString terminalProgram = terminal.takeFirst();
    return QProcess::startDetached(terminalProgram, terminal + QStringList{resolved} + arguments);
}

void ProcessStarter::open(const QString &address, const OpenFailed &failed)
{
    const QString opener = findProgram(u"xdg-open"_s);
    if (opener.isEmpty()) {
        qCWarning(lcBox) << "no xdg-open to open" << address;
        if (failed)
            failed(u"xdg-open (Paket xdg-utils) ist nicht installiert"_s);
        return;
    }
    // Without a parent: a program that xdg-open waits for (a terminal with
    // telnet, say) must outlive this one, which a QProcess destroyed at the
    // end would kill.
    auto *process = new QProcess;
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    // Read as it comes, so that a chatty program never fills the pipe; it is
    // English and for the log only.
    QObject::connect(process, &QProcess::readyReadStandardOutput, process, [process] {
        while (process->canReadLine()) {
            const QByteArray line = process->readLine().trimmed();
            qCDebug(lcBox).noquote() << "xdg-open:" << QString::fromLocal8Bit(line);
        }
    });
    QObject::connect(process, &QProcess::finished, process,
                     [process, address, failed](int exitCode, QProcess::ExitStatus status) {
                         const QByteArray rest = process->readAll().trimmed();
                         if (!rest.isEmpty())
                             qCDebug(lcBox).noquote() << "xdg-open:" << QString::fromLocal8Bit(rest);
                         process->deleteLater();
                         if (status == QProcess::NormalExit && exitCode == 0)
                             return;
                         const QString reason =
                             status == QProcess::NormalExit ? openFailure(exitCode) : u"xdg-open ist abgestürzt"_s;
                         qCWarning(lcBox) << "could not open" << address << "-" << reason;
                         if (failed)
                             failed(reason);
                     });
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, address, failed](QProcess::ProcessError error) {
                         if (error != QProcess::FailedToStart)
                             return;
                         process->deleteLater();
                         qCWarning(lcBox) << "could not start xdg-open for" << address << "-" << process->errorString();
                         if (failed)
                             failed(u"xdg-open konnte nicht gestartet werden: "_s + process->errorString());
                     });
    process->start(opener, {address});
}
