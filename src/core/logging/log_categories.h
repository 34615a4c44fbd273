// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLoggingCategory>

// The program's diagnostic log, by topic. Every category is quiet by default
// (only critical messages pass); a bug report's log is switched on with
// QT_LOGGING_RULES, e.g. QT_LOGGING_RULES="fernpult.*=true".
Q_DECLARE_LOGGING_CATEGORY(lcLine)    // fernpult.line: the CAPI line and its helper
Q_DECLARE_LOGGING_CATEGORY(lcSource)  // fernpult.source: network call sources
Q_DECLARE_LOGGING_CATEGORY(lcCalls)   // fernpult.calls: call handling, the queue while off
Q_DECLARE_LOGGING_CATEGORY(lcBox)     // fernpult.box: requests to the boxes
Q_DECLARE_LOGGING_CATEGORY(lcPane)    // fernpult.pane: the visible browser pane
Q_DECLARE_LOGGING_CATEGORY(lcDesktop) // fernpult.desktop: notifications and the desktop session
Q_DECLARE_LOGGING_CATEGORY(lcFiles)   // fernpult.files: reading and writing the program's files
