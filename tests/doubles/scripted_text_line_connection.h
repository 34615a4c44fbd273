// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/platform/text_line_connection.h"

#include <QStringList>

// A call source's connection in memory. open() and close() are written to
// one log ("open host 1012", "close"); the test plays the source's side with
// the signals' emitters below. With connectOnOpen set, open() connects at once.
class ScriptedTextLineConnection final : public TextLineConnection
{
    Q_OBJECT
public:
    using TextLineConnection::TextLineConnection;

    void open(const QString &host, quint16 port) override;
    void close() override;

    void acceptConnection() { emit connected(); }
    void send(const QByteArray &line) { emit lineArrived(line); }
    // The source went away.
    void drop();

    bool connectOnOpen = true;
    QStringList log;
};
