// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QQueue>

#include <optional>
#include <utility>

// A queue that holds at most a given number of items: a full queue gives up
// its oldest item for a new one, and counts it. Messages of the line wait
// here while the caller display is off; a day of calls must not grow the
// program without end.
template <typename T> class BoundedQueue final
{
public:
    explicit BoundedQueue(qsizetype capacity) : m_capacity(capacity) {}

    // The oldest item when it had to make room for item.
    [[nodiscard]] std::optional<T> enqueue(T item)
    {
        std::optional<T> dropped;
        if (m_capacity > 0 && m_items.size() >= m_capacity) {
            dropped = m_items.dequeue();
            ++m_dropped;
        }
        m_items.enqueue(std::move(item));
        return dropped;
    }
    T dequeue() { return m_items.dequeue(); }
    auto begin() const { return m_items.cbegin(); }
    auto end() const { return m_items.cend(); }
    bool isEmpty() const { return m_items.isEmpty(); }
    qsizetype size() const { return m_items.size(); }
    qsizetype capacity() const { return m_capacity; }
    // Items given up for newer ones since the start.
    qint64 dropped() const { return m_dropped; }

private:
    qsizetype m_capacity;
    QQueue<T> m_items;
    qint64 m_dropped = 0;
};
