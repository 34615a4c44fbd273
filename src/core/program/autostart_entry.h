// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// The desktop's autostart entry that starts the program when the user logs
// in: de.fernpult.Fernpult.desktop in the user's autostart folder. An
// ordinary start already goes to the tray, so the entry only names the
// program. Only a file of that name is ever written or removed, and only
// while it runs this program.
class AutostartEntry final
{
public:
    enum class State {
        Absent,
        Enabled,
        Disabled, // ours, but switched off with Hidden or X-GNOME-Autostart-enabled
        Foreign,  // a file of our name that runs something else or cannot be read
    };

    struct Result
    {
        bool done = false;
        QString reason; // why not, in the system's words where it gave any
    };

    static const QString FileName;

    AutostartEntry(const QString &folder, const QString &executable);

    // $XDG_CONFIG_HOME/autostart, or ~/.config/autostart when it is unset or
    // relative (a relative one is to be ignored).
    static QString folderFor(const QString &xdgConfigHome, const QString &home);

    // One argument of an Exec line, quoted where it holds a reserved
    // character, with "%" as "%%"; not yet escaped as a string value.
    static QString execArgument(const QString &argument);
    // The entry's text for the program at executable (an absolute path).
    static QByteArray text(const QString &executable);
    // The program an Exec value runs: its first argument, unescaped and
    // unquoted.
    static QString execProgram(QStringView execValue);
    static State stateOf(QByteArrayView entry, const QString &executable);

    QString filePath() const;
    State state() const;
    // Writes the entry whole, over an entry of ours that is switched off.
    Result enable() const;
    // Removes an entry of ours; a file of another program stays.
    Result disable() const;

private:
    QString m_folder;
    QString m_executable;
};
