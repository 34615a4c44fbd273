// SPDX-License-Identifier: GPL-3.0-or-later
#include "wayland_compositor.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;

WaylandCompositor::~WaylandCompositor()
{
    // Ends weston through stop(), so it first gets a terminate and a grace period.
    stop();
}

// Every failing path writes through reason, so the caller must pass a valid pointer.
bool WaylandCompositor::start(QString *reason)
{
    const QString weston = QStandardPaths::findExecutable(u"weston"_s);
    if (weston.isEmpty()) {
        *reason = u"weston is not installed (scripts/install-deps.sh installs it)"_s;
        return false;
    }
    // Each start makes a new directory of its own; weston puts its socket there, and weston.out
    // and weston.log go there too.
    m_runtime = std::make_unique<QTemporaryDir>();
    // Wayland clients refuse a runtime directory that others may read.
    if (!m_runtime->isValid() ||
        !QFile::setPermissions(m_runtime->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        *reason = u"no private runtime directory"_s;
        return false;
    }
    // The pid keeps the socket names of test processes running side by side apart.
    m_socketName = u"fernpult-test-%1"_s.arg(QCoreApplication::applicationPid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"XDG_RUNTIME_DIR"_s, m_runtime->path());
    // weston gets neither display of the session it was started from.
    environment.remove(u"WAYLAND_DISPLAY"_s);
    environment.remove(u"DISPLAY"_s);
    // weston starts its panel and keyboard through the shell, which would
    // complain about a locale the machine may lack.
    environment.remove(u"LC_ALL"_s);
    environment.insert(u"LANG"_s, u"C.UTF-8"_s);
    m_process.setProcessEnvironment(environment);
    // Merged channels put weston's stderr into weston.out with its stdout, and start() quotes that
    // file on failure.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.setStandardOutputFile(m_runtime->filePath(u"weston.out"_s));
    // No weston.ini of the user's; the panel's clock and the screen saver
    // never switch the output off (idle time 0).
    m_process.start(weston, {u"--backend=headless-backend.so"_s, u"--socket="_s + m_socketName, u"--idle-time=0"_s,
                             u"--no-config"_s, u"--logger-scopes=log,proto"_s,
                             u"--log="_s + m_runtime->filePath(u"weston.log"_s)});
    if (!m_process.waitForStarted(10000)) {
        *reason = u"weston did not start: "_s + m_process.errorString();
        return false;
    }
    const QString socket = m_runtime->filePath(m_socketName);
    // Polls for up to 20 s; a weston that exits ends the wait early instead of using up the whole
    // time.
    const bool up =
        QTest::qWaitFor([&] { return QFileInfo(socket).exists() || m_process.state() == QProcess::NotRunning; }, 20000);
    // up alone cannot tell a socket from an exit, so the socket is checked again.
    if (!up || !QFileInfo(socket).exists()) {
        QFile out(m_runtime->filePath(u"weston.out"_s));
        // Only the last 2000 bytes each of output and log go into the reason, to keep it short; a
        // missing output file adds nothing.
        const QByteArray said = out.open(QIODevice::ReadOnly) ? out.readAll().right(2000) : QByteArray();
        *reason = u"weston gave no socket: "_s + QString::fromLocal8Bit(said + log().right(2000));
        // Also ends a weston that is still running without a socket after the timeout.
        stop();
        return false;
    }
    return true;
}

void WaylandCompositor::stop()
{
    // A call before start, or a second call, does nothing.
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    // weston gets ten seconds to exit after terminate, then a kill and five seconds more.
    if (!m_process.waitForFinished(10000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

// Needs a prior start(), because m_runtime is dereferenced; base is a copy, so the caller's
// environment stays as it was.
QProcessEnvironment WaylandCompositor::clientEnvironment(QProcessEnvironment base) const
{
    base.insert(u"XDG_RUNTIME_DIR"_s, m_runtime->path());
    base.insert(u"WAYLAND_DISPLAY"_s, m_socketName);
    // Makes a Qt client load its Wayland platform plugin.
    base.insert(u"QT_QPA_PLATFORM"_s, u"wayland"_s);
    // Where X is there too, nothing may slip onto it.
    base.remove(u"DISPLAY"_s);
    return base;
}

QByteArray WaylandCompositor::log() const
{
    // There is no directory before start, hence an empty log.
    if (!m_runtime)
        return {};
    QFile file(m_runtime->filePath(u"weston.log"_s));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
