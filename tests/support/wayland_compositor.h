// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <memory>

// Debian's weston on its headless backend: a Wayland desktop without a
// screen, a panel or a notification area, on a runtime directory and socket of
// its own. Its protocol log ("proto" scope) shows every request its clients
// make, so a test sees what the compositor was asked to show.
class WaylandCompositor final
{
public:
    WaylandCompositor() = default;
    ~WaylandCompositor();
    WaylandCompositor(const WaylandCompositor &) = delete;
    WaylandCompositor &operator=(const WaylandCompositor &) = delete;

    // Waits until the socket is there; false, with the reason, when weston is
    // missing or did not come up.
    [[nodiscard]] bool start(QString *reason);
    void stop();

    QString socketName() const { return m_socketName; }
    // base with the variables that lead a Qt program to this compositor.
    QProcessEnvironment clientEnvironment(QProcessEnvironment base) const;
    // Everything logged so far, the protocol dump included.
    QByteArray log() const;

private:
    std::unique_ptr<QTemporaryDir> m_runtime;
    QProcess m_process;
    QString m_socketName;
};
