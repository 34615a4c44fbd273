// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main_window/artwork.h"

#include <QLinearGradient>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace Artwork {

namespace {

// Drawn on a 32 by 32 grid and scaled to the asked size: for 16 the scale is 0.5, so the set's
// rounded frame at (2, 4, 26, 19) lands at (1, 2, 13, 9.5). The transparent fill keeps the corners
// see-through.
QPixmap iconPixmap(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 32.0, size / 32.0);
    // A TV set with a remote in front of it.
    painter.setPen(QPen(QColor(0x20, 0x20, 0x30), 1.5));
    painter.setBrush(QColor(0x30, 0x50, 0x90));
    painter.drawRoundedRect(QRectF(2, 4, 26, 19), 3, 3);
    painter.setBrush(QColor(0x90, 0xC8, 0xF0));
    painter.drawRect(QRectF(5, 7, 20, 13));
    painter.setPen(QPen(QColor(0x20, 0x20, 0x30), 2));
    painter.drawLine(QPointF(10, 26), QPointF(20, 26));
    painter.setPen(QPen(QColor(0x20, 0x20, 0x20), 1));
    painter.setBrush(QColor(0xE0, 0x60, 0x20));
    painter.drawRoundedRect(QRectF(21, 14, 8, 16), 2, 2);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QPointF(25, 18), 1.5, 1.5);
    painter.drawEllipse(QPointF(25, 23), 1.2, 1.2);
    return pixmap;
}

} // namespace

// One pixmap per size; QIcon picks the closest one for each use, so small icons are drawn at their
// own size rather than shrunk from 64.
QIcon programIcon()
{
    QIcon icon;
    for (int size : {16, 22, 32, 48, 64})
        icon.addPixmap(iconPixmap(size));
    return icon;
}

QPixmap banner(int index)
{
    struct Style
    {
        QString title;
        QString subtitle;
        QColor from;
        QColor to;
    };
    static const Style styles[] = {
        {u"Dreambox Fans"_s, u"Tipps, Images, Plugins"_s, QColor(0x1E, 0x3C, 0x78), QColor(0x3C, 0x78, 0xC8)},
        {u"Dream Forum"_s, u"Deutsches Board"_s, QColor(0x60, 0x10, 0x10), QColor(0xC0, 0x40, 0x20)},
        {u"Dream Board"_s, u"International"_s, QColor(0x10, 0x50, 0x20), QColor(0x30, 0xA0, 0x50)},
        {u"Sat-TV"_s, u"Frequenzen und News"_s, QColor(0x40, 0x20, 0x60), QColor(0x90, 0x50, 0xC0)},
    };
    // The index is clamped to 1..4 before the lookup, so 0 or below gives the first style and 7
    // the fourth; no index reads outside the table.
    const Style &style = styles[qBound(1, index, 4) - 1];

    // No transparent fill here: the gradient below covers the whole 150 by 43 pixmap.
    QPixmap pixmap(150, 43);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // A diagonal gradient from the top-left to the bottom-right corner.
    QLinearGradient gradient(0, 0, 150, 43);
    gradient.setColorAt(0, style.from);
    gradient.setColorAt(1, style.to);
    painter.fillRect(pixmap.rect(), gradient);
    // A faint white ring, alpha 60 of 255, on the right side behind the text.
    painter.setPen(QColor(255, 255, 255, 60));
    painter.drawEllipse(QPointF(128, 21), 30, 30);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(15);
    painter.setFont(font);
    // The title in bold 15 px fills the upper 20 px band; the subtitle follows in 10 px from y 23.
    painter.drawText(QRect(8, 3, 140, 20), Qt::AlignLeft | Qt::AlignVCenter, style.title);
    font.setBold(false);
    font.setPixelSize(10);
    painter.setFont(font);
    painter.drawText(QRect(8, 23, 140, 16), Qt::AlignLeft | Qt::AlignVCenter, style.subtitle);
    return pixmap;
}

// Draws one 16 by 16 glyph per connection kind on a transparent pixmap; a value outside the three
// cases would give an empty, transparent icon.
QIcon connectionIcon(Connection connection)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    switch (connection) {
    case Connection::Http:
        painter.setPen(QPen(QColor(0x20, 0x60, 0xB0), 1.2));
        painter.setBrush(QColor(0xD0, 0xE8, 0xFF));
        painter.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        painter.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
        painter.drawEllipse(QRectF(5, 1.5, 6, 13));
        break;
    case Connection::Ftp:
        painter.setPen(QPen(QColor(0x80, 0x60, 0x10), 1));
        painter.setBrush(QColor(0xF0, 0xC8, 0x50));
        painter.drawRect(QRectF(1.5, 4.5, 13, 9));
        painter.drawRect(QRectF(1.5, 2.5, 6, 2));
        break;
    case Connection::Telnet:
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(Qt::black);
        painter.drawRect(QRectF(1.5, 2.5, 13, 11));
        painter.setPen(QPen(QColor(0x40, 0xFF, 0x40), 1.2));
        painter.drawLine(QPointF(4, 6), QPointF(6.5, 8));
        painter.drawLine(QPointF(6.5, 8), QPointF(4, 10));
        painter.drawLine(QPointF(8, 10.5), QPointF(12, 10.5));
        break;
    }
    return QIcon(pixmap);
}

} // namespace Artwork
