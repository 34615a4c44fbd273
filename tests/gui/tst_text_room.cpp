// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/common/text_room.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

// A window of fixed places: a frame holding a label with a field beside it
// and a second label in the same column, and a button to the right of the frame.
class TestTextRoom : public QObject
{
    Q_OBJECT

private:
    struct Window
    {
        QWidget window;
        QGroupBox *frame = new QGroupBox(u"Rahmen"_s, &window);
        QLabel *label = new QLabel(frame);
        QLabel *below = new QLabel(u"Name:"_s, frame);
        QLineEdit *field = new QLineEdit(frame);
        QLineEdit *fieldBelow = new QLineEdit(frame);
        QPushButton *button = new QPushButton(u"OK"_s, &window);

        explicit Window(const QString &caption)
        {
            label->setText(caption);
            window.setFixedSize(400, 120);
            frame->setGeometry(10, 10, 250, 100);
            label->setGeometry(10, 20, 60, 20);
            below->setGeometry(10, 50, 60, 20);
            field->setGeometry(73, 20, 160, 20);
            fieldBelow->setGeometry(73, 50, 160, 20);
            button->setGeometry(300, 20, 80, 30);
        }
    };

private slots:
    void fittingCaptionsKeepTheirPlaces()
    {
        Window w(u"Nr:"_s);
        TextRoom::makeRoom(&w.window);
        QCOMPARE(w.label->geometry(), QRect(10, 20, 60, 20));
        QCOMPARE(w.field->geometry(), QRect(73, 20, 160, 20));
        QCOMPARE(w.frame->geometry(), QRect(10, 10, 250, 100));
        QCOMPARE(w.button->geometry(), QRect(300, 20, 80, 30));
        QCOMPARE(w.window.size(), QSize(400, 120));
    }

    void aLongCaptionPushesItsNeighboursAndTheWindow()
    {
        // Wide enough to need more than the frame's free room and the gap to the button.
        const QString caption = u"Telefonnummer des Anrufers:"_s;
        Window w(caption);
        const int need = w.label->minimumSizeHint().width();
        QVERIFY2(need > 60 + 100, "the caption must be wider than the room the window has spare");
        TextRoom::makeRoom(&w.window);

        const int grow = need - 60;
        QCOMPARE(w.label->geometry(), QRect(10, 20, need, 20));
        // The label below, in the same column, keeps the column's width.
        QCOMPARE(w.below->geometry(), QRect(10, 50, need, 20));
        // The field beside keeps its gap; the one below stays in line with it.
        QCOMPARE(w.field->geometry(), QRect(73 + grow, 20, 160, 20));
        QCOMPARE(w.fieldBelow->geometry(), QRect(73 + grow, 50, 160, 20));
        QCOMPARE(w.frame->width(), 250 + grow);
        // The button moves out of the frame's way, the usual spacing from it.
        QCOMPARE(w.button->x(), w.frame->x() + w.frame->width() + 4);
        QCOMPARE(w.window.width(), w.button->geometry().right() + 1 + 20);
        QCOMPARE(w.window.height(), 120);
        QCOMPARE(w.window.minimumWidth(), w.window.maximumWidth());
    }
};

QTEST_MAIN(TestTextRoom)
#include "tst_text_room.moc"
