// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A router that restarts, or loses power, closes nothing: a connection to it
// that only listens just falls silent and would never learn it is gone.
// Keep-alive probes after a minute of quiet make such a connection fail
// within about another half minute, so that it can be made anew.
namespace TcpKeepAlive {

// Harmless where the descriptor is no TCP socket (a local CAPI controller).
void enable(int fd);

} // namespace TcpKeepAlive
