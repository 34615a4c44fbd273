#include "ui/common/text_room.h"

#include <QAbstractButton>
#include <QGroupBox>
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
// when the design had at least that much.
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

// Moves a control and the controls in one column with it (same left edge)
// to the right, and whatever they now run into.
void moveColumn(QWidget *moved, int shift, const QList<QWidget *> &siblings);

// Moves the siblings to the right of a widget that grew out of its old right
// edge just far enough to stay clear of it.
void moveNeighbours(QWidget *grown, int oldRight, const QList<QWidget *> &siblings)
{
    const QRect place = grown->geometry();
    const int newRight = place.x() + place.width();
    for (QWidget *sibling : siblings) {
        if (sibling == grown)
            continue;
        const QRect other = sibling->geometry();
        // Places rounded from twips may overlap their neighbour by a pixel.
        if (other.x() < oldRight - 1 || !sideBySide(place, other))
            continue;
        const int shift = newRight + std::min(other.x() - oldRight, Spacing) - other.x();
        if (shift > 0)
            moveColumn(sibling, shift, siblings);
    }
}

void moveColumn(QWidget *moved, int shift, const QList<QWidget *> &siblings)
{
    const int column = moved->x();
    for (QWidget *sibling : siblings) {
        if (sibling->x() != column)
            continue;
        const int oldRight = sibling->x() + sibling->width();
        sibling->move(sibling->x() + shift, sibling->y());
        moveNeighbours(sibling, oldRight, siblings);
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
    QList<QWidget *> children;
    for (QObject *object : container->children()) {
        auto *widget = qobject_cast<QWidget *>(object);
        if (widget && !widget->isWindow())
            children.append(widget);
    }
    std::sort(children.begin(), children.end(), [](const QWidget *a, const QWidget *b) { return a->x() < b->x(); });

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
    QList<std::pair<QWidget *, std::pair<int, int>>> placed;
    for (QWidget *child : children) {
        const std::pair<int, int> column{child->x(), child->width()};
        const int grow = std::max(holdsPlaces(child) ? fitChildren(child) : 0, shortfall(child));
        columnGrowth[column] = std::max(columnGrowth.value(column), grow);
        placed.append({child, column});
    }
    for (const auto &[child, column] : placed) {
        const int grow = columnGrowth.value(column);
        if (grow <= 0)
            continue;
        const int oldRight = child->x() + child->width();
        child->resize(child->width() + grow, child->height());
        moveNeighbours(child, oldRight, children);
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
