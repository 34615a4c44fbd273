// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAnyStringView>
#include <QGroupBox>
#include <QPushButton>
#include <QRect>

// Windows are built in code: every control gets its name (the one tests and
// readers of this code look for) and, where the window has fixed places, its place.
namespace WindowBuilding {

template <typename T> T *named(T *widget, QAnyStringView name)
{
    widget->setObjectName(name);
    return widget;
}

template <typename T> T *placed(T *widget, QAnyStringView name, const QRect &place)
{
    widget->setGeometry(place);
    return named(widget, name);
}

inline QGroupBox *frame(QWidget *parent, QAnyStringView name, const QString &caption, const QRect &place)
{
    return placed(new QGroupBox(caption, parent), name, place);
}

// Never a default button: Enter in a text box of the window does not press it.
inline QPushButton *button(QWidget *parent, QAnyStringView name, const QString &caption, const QRect &place)
{
    auto *pushButton = placed(new QPushButton(caption, parent), name, place);
    pushButton->setAutoDefault(false);
    return pushButton;
}

} // namespace WindowBuilding
