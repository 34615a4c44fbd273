#include "core/callerid/phone_book_index.h"

#include "core/callerid/phone_book_file.h"
#include "core/files/windows1252.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

PhoneBookIndex::PhoneBookIndex(QString path) : m_path(std::move(path))
{}

PhoneBookIndex::FileState PhoneBookIndex::currentState() const
{
    FileState state;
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

void PhoneBookIndex::rebuild(const FileState &state)
{
    m_state = state;
    m_exact.clear();
    m_prefixes.clear();
    m_longestPrefix = -1;
    m_bytes.clear();
    if (!state.present)
        return;
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    m_bytes = file.readAll();
    file.close();

    m_exact.reserve(std::max(m_bytes.count('\n'), m_bytes.count('\r')) + 1);
    qsizetype line = 0;
    PhoneBookFile::forEachEntry(m_bytes, [this, &line](QByteArrayView number, QByteArrayView name) {
        ++line;
        if (number.back() == '*') {
            const QByteArrayView prefix = number.chopped(1);
            m_prefixes.insert(prefix, {name, line});
            m_longestPrefix = std::max(m_longestPrefix, prefix.size());
        } else {
            // A name is never a null view, even an empty one: it points into
            // the bytes. So a null one is a number not seen before.
            QByteArrayView &first = m_exact[number];
            if (first.isNull())
                first = name;
        }
        return true;
    });
}

QString PhoneBookIndex::lookupName(const QString &callernr)
{
    const FileState state = currentState();
    if (!m_state || *m_state != state)
        rebuild(state);

    const QByteArray caller = Windows1252::encode(callernr);
    const auto exact = m_exact.constFind(QByteArrayView(caller));
    if (exact != m_exact.cend())
        return Windows1252::decode(*exact);

    // Every prefix of the number, the empty one included, is one look-up;
    // among those that match, the entry furthest down the file wins.
    const PrefixEntry *match = nullptr;
    const qsizetype longest = std::min(caller.size(), m_longestPrefix);
    for (qsizetype length = 0; length <= longest; ++length) {
        const auto found = m_prefixes.constFind(QByteArrayView(caller).first(length));
        if (found != m_prefixes.cend() && (!match || found->line > match->line))
            match = &*found;
    }
    return match ? Windows1252::decode(match->name) : QString();
}
