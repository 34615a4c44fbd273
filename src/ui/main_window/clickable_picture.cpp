// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main_window/clickable_picture.h"

#include <QMouseEvent>

ClickablePicture::ClickablePicture(QWidget *parent) : QLabel(parent)
{
    setCursor(Qt::PointingHandCursor);
}

void ClickablePicture::mouseReleaseEvent(QMouseEvent *event)
{
    // Emits only if the release lands inside the picture, so pressing and dragging off it cancels
    // the click, as with a button.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QLabel::mouseReleaseEvent(event);
}
