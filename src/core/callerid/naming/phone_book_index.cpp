// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/callerid/naming/phone_book_index.h"

#include "core/callerid/naming/phone_book_file.h"
#include "core/files/windows1252.h"
#include "core/logging/log_categories.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <chrono>

PhoneBookIndex::PhoneBookIndex(QString path) : m_path(std::move(path))
{}

// A build under way is waited for: it reads the file and its own tables only.
PhoneBookIndex::~PhoneBookIndex() = default;

PhoneBookIndex::FileState PhoneBookIndex::currentState() const
{
    FileState state;
    // The save count is part of the state, so a save by this program forces a rebuild even when
    // the size and times look unchanged.
    state.saves = PhoneBookFile::saveCount();
    const QFileInfo info(m_path);
    state.present = info.isFile() && info.size() > 0;
    if (!state.present)
        return state;
    state.size = info.size();
    state.modified = info.lastModified();
    state.metadataChanged = info.metadataChangeTime();
    return state;
}

std::shared_ptr<const PhoneBookIndex::Tables> PhoneBookIndex::Tables::build(const QString &path, const FileState &state)
{
    auto tables = std::make_shared<Tables>();
    tables->state = state;
    if (!state.present)
        return tables;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return tables;
    tables->bytes = file.readAll();
    file.close();

    const QByteArray &bytes = tables->bytes;
    // Each entry takes one line, so the count of line breaks plus one bounds the number of exact
    // entries; with CR LF both counts are equal.
    tables->exact.reserve(std::max(bytes.count('\n'), bytes.count('\r')) + 1);
    qsizetype line = 0;
    qsizetype longNames = 0;
    PhoneBookFile::forEachEntry(bytes, [&tables, &line, &longNames](QByteArrayView number, QByteArrayView name) {
        // line counts entries only, in file order, which is all the prefix comparison needs.
        ++line;
        if (name.size() > PhoneBookFile::NameLimit)
            ++longNames;
        if (number.back() == '*') {
            const QByteArrayView prefix = number.chopped(1);
            // insert replaces an existing key, so among repeated prefixes the one lower in the
            // file stays.
            tables->prefixes.insert(prefix, {name, line});
            tables->longestPrefix = std::max(tables->longestPrefix, prefix.size());
        } else {
            // A name is never a null view, even an empty one: it points into
            // the bytes. So a null one is a number not seen before.
            QByteArrayView &first = tables->exact[number];
            if (first.isNull())
                first = name;
        }
        return true;
    });
    if (longNames > 0)
        qCWarning(lcFiles) << "phone book" << path << ":" << longNames << "names longer than"
                           << PhoneBookFile::NameLimit << "characters, cut when a call matches them";
    return tables;
}

QString PhoneBookIndex::Tables::lookupName(const QByteArray &caller) const
{
    // An exact entry beats any prefix, as it does in the plain scan.
    const auto found = exact.constFind(QByteArrayView(caller));
    if (found != exact.cend())
        return PhoneBookFile::nameText(*found);

    // Every prefix of the number, the empty one included, is one look-up;
    // among those that match, the entry furthest down the file wins.
    const PrefixEntry *match = nullptr;
    const qsizetype longest = std::min(caller.size(), longestPrefix);
    for (qsizetype length = 0; length <= longest; ++length) {
        const auto entry = prefixes.constFind(QByteArrayView(caller).first(length));
        // With "030*" as entry 3 and "0301*" as entry 7, the caller "0301234" matches both, and
        // entry 7 wins.
        if (entry != prefixes.cend() && (!match || entry->line > match->line))
            match = &*entry;
    }
    return match ? PhoneBookFile::nameText(match->name) : QString();
}

void PhoneBookIndex::startBuild(const FileState &state)
{
    // While a build runs, no second one starts, even for a newer state; a later look-up sees the
    // mismatch and starts one then.
    if (m_build.valid())
        return;
    // Without a file there is nothing to wait for.
    if (!state.present) {
        m_tables = Tables::build(m_path, state);
        return;
    }
    // std::async takes the path and the state by copy, so the thread works on its own values.
    m_build = std::async(std::launch::async, &Tables::build, m_path, state);
}

void PhoneBookIndex::takeFinishedBuild(bool wait)
{
    if (!m_build.valid())
        return;
    // Without wait, a build that is not done yet is left running, and the old tables or the plain
    // scan answer.
    if (!wait && m_build.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return;
    m_tables = m_build.get();
}

QString PhoneBookIndex::lookupName(const QString &callernr)
{
    takeFinishedBuild(false);
    const FileState state = currentState();
    if (m_tables && m_tables->state == state)
        return m_tables->lookupName(Windows1252::encode(callernr));
    startBuild(state);
    if (m_tables && m_tables->state == state)
        return m_tables->lookupName(Windows1252::encode(callernr));
    // While tables for the current file are still being built, the plain scan answers with the
    // same rules.
    return PhoneBookFile::lookupName(m_path, callernr);
}

bool PhoneBookIndex::waitForBuild()
{
    takeFinishedBuild(true);
    const FileState state = currentState();
    // Tables from a build that has just finished may already be stale, and then one more build is
    // started and waited for.
    if (!m_tables || m_tables->state != state) {
        startBuild(state);
        takeFinishedBuild(true);
    }
    // Returns false when even a fresh build does not match, as when the file changed while it was
    // being read.
    return m_tables && m_tables->state == state;
}
