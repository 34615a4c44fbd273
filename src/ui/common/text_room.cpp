// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/common/text_room.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QMap>
#include <QPushButton>
#include <QStyle>
#include <QStyleOption>
#include <algorithm>

namespace TextRoom {

namespace {

// The gap kept between a grown control and a neighbour moved out of its way,
// when the window had at least that much.
constexpr int Spacing = 4;

// A caption as drawn: "&&" is one ampersand, a single "&" marks the mnemonic.
int captionWidth(const QFontMetrics &metrics, const QString &text)
{
    return metrics.size(Qt::TextShowMnemonic, text).width();
}

// A push button's minimum size from the style would add a least width for
// looks; only the room for the caption and icon counts here.
int buttonShortfall(const QPushButton *button)
{
    if (button->text().isEmpty())
        return 0;
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    if (button->isFlat())
        option.features |= QStyleOptionButton::Flat;
    const int room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).width();
    int need = captionWidth(button->fontMetrics(), button->text());
    if (!button->icon().isNull())
        need += button->iconSize().width() + 4;
    return need - room;
}

// How many pixels wider the widget must be to show its caption whole.
int shortfall(const QWidget *widget)
{
    if (const auto *label = qobject_cast<const QLabel *>(widget)) {
        // A wrapping label breaks its lines instead; a picture keeps its place.
        if (label->wordWrap() || label->text().isEmpty() || !label->pixmap().isNull())
            return 0;
        return label->minimumSizeHint().width() - label->width();
    }
    if (const auto *button = qobject_cast<const QPushButton *>(widget))
        return buttonShortfall(button);
    if (const auto *box = qobject_cast<const QAbstractButton *>(widget))
        return box->text().isEmpty() ? 0 : box->sizeHint().width() - box->width();
    if (const auto *frame = qobject_cast<const QGroupBox *>(widget))
        return frame->title().isEmpty() ? 0 : frame->minimumSizeHint().width() - frame->width();
    return 0;
}

bool sideBySide(const QRect &a, const QRect &b)
{
    return a.top() <= b.bottom() && b.top() <= a.bottom();
}

// The controls of one container with their places as designed.
struct Places
{
    QList<QWidget *> widgets;
    QHash<const QWidget *, QRect> designed;
};

// Moves a control and the controls in one column with it (same left edge as
// designed) to the right, and whatever they now run into.
void moveColumn(const QWidget *moved, int shift, const Places &places);

// Moves the controls to the right of one that grew or moved just far enough
// to keep their designed gap to it, at most the usual spacing.
void moveNeighbours(const QWidget *pushing, const Places &places)
{
    const QRect designed = places.designed.value(pushing);
    const int designedRight = designed.x() + designed.width();
    const int right = pushing->x() + pushing->width();
    for (QWidget *widget : places.widgets) {
        const QRect other = places.designed.value(widget);
        // Places rounded from twips may overlap their neighbour by a pixel.
        if (widget == pushing || other.x() < designedRight - 1 || !sideBySide(designed, other))
            continue;
        const int shift = right + std::min(other.x() - designedRight, Spacing) - widget->x();
        if (shift > 0)
            moveColumn(widget, shift, places);
    }
}

void moveColumn(const QWidget *moved, int shift, const Places &places)
{
    const int column = places.designed.value(moved).x();
    const int to = moved->x() + shift;
    for (QWidget *widget : places.widgets) {
        if (places.designed.value(widget).x() != column || widget->x() >= to)
            continue;
        widget->move(to, widget->y());
        moveNeighbours(widget, places);
    }
}

bool holdsPlaces(const QWidget *widget)
{
    return qobject_cast<const QGroupBox *>(widget) || widget->metaObject() == &QWidget::staticMetaObject;
}

// Fits the captions inside a container of fixed places; returns by how much
// the container must grow to hold its children as far right as they now go.
int fitChildren(QWidget *container)
{
    // A layout sizes its widgets from their size hints already.
    if (container->layout())
        return 0;
    Places places;
    for (QObject *object : container->children()) {
        auto *widget = qobject_cast<QWidget *>(object);
        if (widget && !widget->isWindow()) {
            places.widgets.append(widget);
            places.designed.insert(widget, widget->geometry());
        }
    }
    const QList<QWidget *> &children = places.widgets;

    auto rightmost = [&children] {
        int right = 0;
        for (const QWidget *child : children)
            right = std::max(right, child->x() + child->width());
        return right;
    };
    const int originalRight = rightmost();

    // Controls of one place in a column (same left edge and width) keep one
    // width: a grown label does not leave the fields beside it out of line.
    QMap<std::pair<int, int>, int> columnGrowth;
    for (QWidget *child : children) {
        const int grow = std::max(holdsPlaces(child) ? fitChildren(child) : 0, shortfall(child));
        const std::pair<int, int> column{child->x(), child->width()};
        columnGrowth[column] = std::max(columnGrowth.value(column), grow);
    }
    for (QWidget *child : children) {
        const QRect designed = places.designed.value(child);
        const int grow = columnGrowth.value({designed.x(), designed.width()});
        if (grow <= 0)
            continue;
        child->resize(designed.width() + grow, child->height());
        moveNeighbours(child, places);
    }
    return std::max(0, rightmost() - originalRight);
}

} // namespace

void makeRoom(QWidget *window)
{
    // Style sheets set their fonts when the widgets are polished.
    window->ensurePolished();
    auto *mainWindow = qobject_cast<QMainWindow *>(window);
    QWidget *root = mainWindow && mainWindow->centralWidget() ? mainWindow->centralWidget() : window;
    const int grow = fitChildren(root);
    if (grow <= 0)
        return;
    if (window->minimumWidth() == window->maximumWidth())
        window->setFixedWidth(window->width() + grow);
    else
        window->resize(window->width() + grow, window->height());
}

} // namespace TextRoom
