// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/logging/log_categories.h"

// The last argument is the lowest level enabled by default, so debug, info and warning messages of
// these categories are dropped unless rules enable them.
Q_LOGGING_CATEGORY(lcLine, "fernpult.line", QtCriticalMsg)
Q_LOGGING_CATEGORY(lcSource, "fernpult.source", QtCriticalMsg)
Q_LOGGING_CATEGORY(lcCalls, "fernpult.calls", QtCriticalMsg)
Q_LOGGING_CATEGORY(lcBox, "fernpult.box", QtCriticalMsg)
Q_LOGGING_CATEGORY(lcPane, "fernpult.pane", QtCriticalMsg)
Q_LOGGING_CATEGORY(lcDesktop, "fernpult.desktop", QtCriticalMsg)
Q_LOGGING_CATEGORY(lcFiles, "fernpult.files", QtCriticalMsg)
