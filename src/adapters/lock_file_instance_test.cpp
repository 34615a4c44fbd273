/*
 * Tells whether another copy of the same installation runs by trying, once at construction, to
 * take a per-user lock named from a hash of the program directory's canonical path.
 */
#include "adapters/lock_file_instance_test.h"

#include <QCryptographicHash>
#include <QDir>
#include <QStandardPaths>

namespace {

QString lockPath(const QString &programDirectory)
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (base.isEmpty())
        base = QDir::tempPath();
    const QByteArray key =
        QCryptographicHash::hash(QDir(programDirectory).canonicalPath().toUtf8(), QCryptographicHash::Sha1).toHex();
    return base + QStringLiteral("/fernpult-") + QString::fromLatin1(key.left(16)) + QStringLiteral(".lock");
}

} // namespace

LockFileInstanceTest::LockFileInstanceTest(const QString &programDirectory) : m_lock(lockPath(programDirectory))
{
    // A zero stale time lets a lock left by a process that is gone be taken over at once.
    m_lock.setStaleLockTime(0);
    m_another = !m_lock.tryLock(0);
}
