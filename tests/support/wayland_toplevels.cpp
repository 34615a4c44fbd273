// SPDX-License-Identifier: GPL-3.0-or-later
#include "wayland_toplevels.h"

#include <QHash>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

// Reads the log line by line and keeps three maps keyed "client/id": xdg_surface to wl_surface,
// and toplevel id and wl_surface each to the toplevel's index in the result.
QList<WaylandToplevel> waylandToplevels(const QByteArray &log)
{
    // "client 0x55… rq xdg_toplevel@18.set_title("Fernpult")": object ids are
    // per client and come back after a destroy, so they are followed in order.
    static const QRegularExpression request(uR"(client (0x[0-9a-f]+) rq (\w+)@(\d+)\.(\w+)\((.*)\)\s*$)"_s);
    // Captures the interface and number of the object a request creates; for example, "new id
    // xdg_toplevel@18" gives xdg_toplevel and 18.
    static const QRegularExpression newId(uR"(new id (\w+)@(\d+))"_s);
    static const QRegularExpression surfaceArgument(uR"(wl_surface@(\d+))"_s);
    QList<WaylandToplevel> toplevels;
    // The client prefix is needed because two clients may use the same object number.
    QHash<QString, QString> surfaceOfXdgSurface; // client/xdg_surface id -> client/wl_surface id
    QHash<QString, qsizetype> toplevelOfId;      // client/xdg_toplevel id -> index
    QHash<QString, qsizetype> toplevelOfSurface; // client/wl_surface id -> index
    for (const QByteArray &line : log.split('\n')) {
        if (!line.contains("[proto]"))
            continue;
        const QRegularExpressionMatch m = request.match(QString::fromUtf8(line));
        if (!m.hasMatch())
            continue;
        const QString client = m.captured(1);
        const QString interface = m.captured(2);
        const QString object = client + u'/' + m.captured(3);
        const QString method = m.captured(4);
        const QString arguments = m.captured(5);
        // Remembers which wl_surface the new xdg_surface wraps, so the toplevel later made from it
        // can be tied to that surface's attach requests.
        if (interface == u"xdg_wm_base" && method == u"get_xdg_surface") {
            const QRegularExpressionMatch made = newId.match(arguments);
            const QRegularExpressionMatch on = surfaceArgument.match(arguments);
            if (made.hasMatch() && on.hasMatch())
                surfaceOfXdgSurface.insert(client + u'/' + made.captured(2), client + u'/' + on.captured(1));
        } else if (interface == u"xdg_surface" && method == u"get_toplevel") {
            const QRegularExpressionMatch made = newId.match(arguments);
            if (!made.hasMatch())
                continue;
            toplevels.append(WaylandToplevel());
            toplevelOfId.insert(client + u'/' + made.captured(2), toplevels.size() - 1);
            // Buffers are attached to the wl_surface, not to the toplevel, so the index is stored
            // under the surface too.
            toplevelOfSurface.insert(surfaceOfXdgSurface.value(object), toplevels.size() - 1);
        } else if (interface == u"xdg_toplevel") {
            const auto found = toplevelOfId.constFind(object);
            // Requests on toplevel ids that are unknown or already destroyed are skipped.
            if (found == toplevelOfId.cend())
                continue;
            WaylandToplevel &toplevel = toplevels[*found];
            // Drops the surrounding quotes, so "\"Fernpult\"" becomes Fernpult; the size check
            // requires room for both quote characters.
            if (method == u"set_title" && arguments.size() >= 2)
                toplevel.title = arguments.mid(1, arguments.size() - 2);
            else if (method == u"set_minimized")
                toplevel.minimised = true;
            else if (method == u"destroy")
                toplevelOfId.remove(object);
        } else if (interface == u"wl_surface") {
            const auto found = toplevelOfSurface.constFind(object);
            if (found == toplevelOfSurface.cend())
                continue;
            // Only an attach whose argument names a buffer counts as being on the screen.
            if (method == u"attach" && arguments.startsWith(u"wl_buffer@"))
                toplevels[*found].shown = true;
            else if (method == u"destroy")
                toplevelOfSurface.remove(object);
        }
    }
    return toplevels;
}

// Titles come in the order their windows were made, and a title shown by several windows appears
// once.
QStringList shownWaylandTitles(const QByteArray &log)
{
    QStringList titles;
    for (const WaylandToplevel &toplevel : waylandToplevels(log)) {
        if (toplevel.shown && !titles.contains(toplevel.title))
            titles << toplevel.title;
    }
    return titles;
}
