// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

// A broken invariant is a fault like a bad read: it stops the run, and
// libFuzzer keeps the input that did it.
#define FUZZ_CHECK(condition) ((condition) ? void(0) : FuzzSupport::fail(#condition, __FILE__, __LINE__))

namespace FuzzSupport {

[[noreturn]] inline void fail(const char *condition, const char *file, int line)
{
    std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, condition);
    std::fflush(stderr);
    std::abort();
}

// The input's own bytes, not a copy: a read past its end lands in ASan's red
// zone instead of in spare capacity or a terminating zero.
inline QByteArray rawBytes(const uint8_t *data, size_t size)
{
    return QByteArray::fromRawData(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
}

// Up to the first LF, and what follows it: for targets that take a short
// value and a file from one input.
inline QByteArrayView firstLine(QByteArrayView bytes)
{
    const qsizetype lf = bytes.indexOf('\n');
    return lf < 0 ? bytes : bytes.first(lf);
}
inline QByteArrayView afterFirstLine(QByteArrayView bytes)
{
    const qsizetype lf = bytes.indexOf('\n');
    return lf < 0 ? QByteArrayView() : bytes.sliced(lf + 1);
}

// Readers that take a path read the input through a real file, in one
// temporary directory made once per process.
inline QString directory()
{
    static const QTemporaryDir dir;
    if (!dir.isValid())
        fail("temporary directory", __FILE__, __LINE__);
    return dir.path();
}

inline QString pathOf(const QString &name)
{
    return directory() + u'/' + name;
}

inline QString writeFile(const QString &name, QByteArrayView bytes)
{
    const QString path = pathOf(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes.data(), bytes.size()) != bytes.size())
        fail("writing the input file", __FILE__, __LINE__);
    return path;
}

inline void removeFile(const QString &name)
{
    QFile::remove(pathOf(name));
}

} // namespace FuzzSupport
