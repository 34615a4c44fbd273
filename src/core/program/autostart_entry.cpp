// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/program/autostart_entry.h"

#include "core/files/text_file.h"
#include "core/logging/log_categories.h"
#include "core/program/desktop_id.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <algorithm>
#include <cerrno>

using namespace Qt::StringLiterals;

// Set when static objects are initialised. The file name and the Icon key written by text() use
// the same desktopId().
const QString AutostartEntry::FileName = desktopId() + u".desktop"_s;

namespace {

// The characters that make the desktop take an Exec argument apart unless it
// is quoted; a carriage return goes with them, so that it never ends a line.
bool isReserved(QChar c)
{
    // Blanks, tabs and line ends are in the list, so any whitespace in an argument forces quotes.
    static const QString reserved = u" \t\n\r\"'\\><~|&;$*?#`()"_s;
    return reserved.contains(c);
}

// Inside the quotes these four are written with a backslash before them.
bool needsBackslashInQuotes(QChar c)
{
    return c == u'"' || c == u'`' || c == u'$' || c == u'\\';
}

// A string value's own escapes, applied over the Exec quoting: a backslash
// of the quoting becomes two, so that a literal backslash in a path is four.
QString escapedValue(const QString &value)
{
    QString escaped;
    escaped.reserve(value.size() + 8);
    for (const QChar c : value) {
        // This runs after execArgument. For the argument /a\b, quoting gives "/a\\b" and this step
        // gives "/a\\\\b". Blanks stay literal rather than becoming \s.
        if (c == u'\\')
            escaped += u"\\\\"_s;
        else if (c == u'\n')
            escaped += u"\\n"_s;
        else if (c == u'\t')
            escaped += u"\\t"_s;
        else if (c == u'\r')
            escaped += u"\\r"_s;
        else
            escaped += c;
    }
    return escaped;
}

QString unescapedValue(QStringView value)
{
    QString plain;
    plain.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        // A lone backslash at the very end is kept as it is.
        if (c != u'\\' || i + 1 == value.size()) {
            plain += c;
            continue;
        }
        // The index skips over the escape letter so it is not read again as a character.
        const QChar next = value[++i];
        if (next == u's')
            plain += u' ';
        else if (next == u'n')
            plain += u'\n';
        else if (next == u't')
            plain += u'\t';
        else if (next == u'r')
            plain += u'\r';
        else if (next == u'\\')
            plain += u'\\';
        else
            plain.append(c).append(next);
    }
    return plain;
}

// Each empty text means the key was absent or had an empty value.
struct EntryKeys
{
    bool hasGroup = false;
    QString type;
    QString exec;
    QString hidden;
    QString gnomeEnabled;
};

// The keys of the [Desktop Entry] group; other groups (actions) and
// translated keys do not matter here.
EntryKeys readKeys(QByteArrayView entry)
{
    EntryKeys keys;
    bool inEntryGroup = false;
    // Lines are split on the raw bytes and then decoded one at a time as UTF-8.
    for (QByteArrayView rawLine : TextFile::splitLineViews(entry)) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            // Any later group header ends the entry group. A second [Desktop Entry] group is read
            // as well.
            inEntryGroup = line == u"[Desktop Entry]";
            keys.hasGroup = keys.hasGroup || inEntryGroup;
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        // Lines before any group header, and lines without '=', are skipped.
        if (!inEntryGroup || equals < 0)
            continue;
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        // Exact key names only: Exec[de] is ignored, and a key given twice keeps its last value.
        if (key == u"Type")
            keys.type = value;
        else if (key == u"Exec")
            keys.exec = value;
        else if (key == u"Hidden")
            keys.hidden = value;
        else if (key == u"X-GNOME-Autostart-enabled")
            keys.gnomeEnabled = value;
    }
    return keys;
}

} // namespace

AutostartEntry::AutostartEntry(const QString &folder, const QString &executable)
    : m_folder(folder), m_executable(executable)
{}

QString AutostartEntry::folderFor(const QString &xdgConfigHome, const QString &home)
{
    // A relative or empty first argument is ignored. For example, ("", "/home/u") gives
    // /home/u/.config/autostart, and cleanPath merges the slashes of a base ending in '/'.
    const QString base = QDir::isAbsolutePath(xdgConfigHome) ? xdgConfigHome : home + u"/.config"_s;
    return QDir::cleanPath(base + u"/autostart"_s);
}

QString AutostartEntry::execArgument(const QString &argument)
{
    QString percentDoubled = argument;
    // '%' starts a field code in Exec, so it is doubled whether or not quotes follow.
    percentDoubled.replace(u'%', u"%%"_s);
    // An empty argument is quoted too, giving "" instead of nothing.
    if (!std::any_of(argument.cbegin(), argument.cend(), isReserved) && !argument.isEmpty())
        return percentDoubled;
    QString quoted = u"\""_s;
    for (const QChar c : std::as_const(percentDoubled)) {
        // Example: /opt/a$b becomes "/opt/a\$b".
        if (needsBackslashInQuotes(c))
            quoted += u'\\';
        quoted += c;
    }
    quoted += u'"';
    return quoted;
}

QByteArray AutostartEntry::text(const QString &executable)
{
    // Exec gets the quoting first and the string escapes over it, the reverse of how execProgram
    // reads it back.
    const QString lines = u"[Desktop Entry]\n"
                          u"Type=Application\n"
                          u"Name=Fernpult\n"
                          u"Exec="_s +
                          escapedValue(execArgument(executable)) +
                          u"\n"
                          u"Icon="_s +
                          desktopId() +
                          u"\n"
                          u"X-GNOME-Autostart-enabled=true\n"_s;
    // Written as UTF-8, the encoding readKeys decodes with.
    return lines.toUtf8();
}

QString AutostartEntry::execProgram(QStringView execValue)
{
    const QString unescaped = unescapedValue(execValue);
    QString program;
    // A quoted program runs to the closing quote, with the backslash removed before the four
    // quoted characters. For example, "/opt/my app" --x gives /opt/my app.
    if (unescaped.startsWith(u'"')) {
        for (qsizetype i = 1; i < unescaped.size(); ++i) {
            QChar c = unescaped[i];
            if (c == u'"')
                break;
            if (c == u'\\' && i + 1 < unescaped.size() && needsBackslashInQuotes(unescaped[i + 1]))
                c = unescaped[++i];
            program += c;
        }
    } else {
        // Unquoted, the program ends at the first blank; unescapedValue has already turned \s into
        // a blank.
        const qsizetype end = unescaped.indexOf(u' ');
        program = end < 0 ? unescaped : unescaped.left(end);
    }
    // Undoes execArgument's doubling in the program part alone.
    return program.replace(u"%%"_s, u"%"_s);
}

AutostartEntry::State AutostartEntry::stateOf(QByteArrayView entry, const QString &executable)
{
    const EntryKeys keys = readKeys(entry);
    // Text without a [Desktop Entry] group counts as another program's file.
    if (!keys.hasGroup)
        return State::Foreign;
    // An entry that only hides ours (as desktops write to switch an
    // autostart off) needs no Exec of its own.
    if (keys.hidden == u"true")
        return State::Disabled;
    if (keys.type != u"Application" || keys.exec.isEmpty())
        return State::Foreign;
    // A hand-made entry may name the program without its folder.
    if (QFileInfo(execProgram(keys.exec)).fileName() != QFileInfo(executable).fileName())
        return State::Foreign;
    // Any value other than "false", or no value at all, means enabled.
    return keys.gnomeEnabled == u"false" ? State::Disabled : State::Enabled;
}

QString AutostartEntry::filePath() const
{
    return m_folder + u'/' + FileName;
}

AutostartEntry::State AutostartEntry::state() const
{
    const QFileInfo info(filePath());
    // QFileInfo says a dangling symlink does not exist, yet isSymLink() is true. It counts as
    // Foreign, so enable() never writes through it.
    if (!info.exists())
        return info.isSymLink() ? State::Foreign : State::Absent;
    // A directory or other non-regular file by that name is Foreign.
    if (!info.isFile())
        return State::Foreign;
    const std::optional<QByteArray> bytes = TextFile::readBytes(filePath());
    // A file that cannot be read is Foreign and is left untouched.
    return bytes ? stateOf(*bytes, m_executable) : State::Foreign;
}

AutostartEntry::Result AutostartEntry::enable() const
{
    if (m_executable.isEmpty())
        return {.done = false, .reason = u"Der Pfad des laufenden Programms ist nicht bekannt."_s};
    // Absent, Disabled and Enabled entries are all rewritten. A disabled one becomes an enabled
    // entry with this program's own text.
    if (state() == State::Foreign)
        return {.done = false, .reason = u"Die Datei gehört zu einem anderen Programm und bleibt, wie sie ist."_s};
    if (!QDir().mkpath(m_folder)) {
        // The system's text for errno as mkpath left it.
        const QString reason = qt_error_string(errno);
        qCWarning(lcDesktop) << "the autostart folder could not be made:" << m_folder << reason;
        return {.done = false, .reason = reason};
    }
    // writeBytes replaces the file whole, so a Hidden=true line or another program's leftovers do
    // not survive.
    if (!TextFile::writeBytes(filePath(), text(m_executable)))
        return {.done = false, .reason = TextFile::lastWriteError()};
    return {.done = true, .reason = {}};
}

AutostartEntry::Result AutostartEntry::disable() const
{
    const State current = state();
    // Nothing there, or a file that is not ours: both count as done, and a foreign file is never
    // removed.
    if (current == State::Absent || current == State::Foreign)
        return {.done = true, .reason = {}};
    QFile file(filePath());
    // A disabled entry of ours is removed as well, so the state afterwards is Absent.
    if (!file.remove()) {
        qCWarning(lcDesktop) << "the autostart entry could not be removed:" << filePath() << file.errorString();
        return {.done = false, .reason = file.errorString()};
    }
    return {.done = true, .reason = {}};
}
