// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording_browser_pane.h"

#include <QWidget>

// Created on the first call; later calls return the same widget.
QWidget *RecordingBrowserPane::widget()
{
    if (!m_widget)
        m_widget = new QWidget;
    return m_widget;
}
