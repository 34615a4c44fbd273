// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/callerid/call_popup.h"

#include <QLabel>
#include <QTest>

// Each row passes a call text to CallPopup::showCall and checks the popup's label: markup is shown
// as written, not rendered, and only "%0A" becomes a line break.
class TestCallPopup : public QObject
{
    Q_OBJECT

private slots:
    // Showing an empty call and deleting the widget it returns leaves no popup behind for the next
    // row.
    void cleanup() { delete CallPopup::showCall(QString()); }

    void showsTheTextAsWritten_data()
    {
        QTest::addColumn<QString>("calltext");
        QTest::addColumn<QString>("shown");
        // Tags and entities stay literal; in the second row "%0A" turns into "\n" while the italic
        // tags stay as text.
        QTest::newRow("markup in a name") << "Anruf von <b>Meier</b> &lt;Büro&gt;"
                                          << "Anruf von <b>Meier</b> &lt;Büro&gt;";
        QTest::newRow("line break with markup") << "<i>Hans</i>%0AMünchen"
                                                << "<i>Hans</i>\nMünchen";
        QTest::newRow("html document") << "<html><body><h1>X</h1></body></html>"
                                       << "<html><body><h1>X</h1></body></html>";
    }
    void showsTheTextAsWritten()
    {
        QFETCH(QString, calltext);
        QWidget *popup = CallPopup::showCall(calltext);
        auto *label = popup->findChild<QLabel *>("Label1");
        QVERIFY(label);
        QTEST(label->text(), "shown");
        // Plain text format is what keeps the tags visible and lets "\n" break the line, which the
        // next check measures.
        QCOMPARE(label->textFormat(), Qt::PlainText);
        // Read as markup, a "\n" would not break the line.
        QVERIFY(label->heightForWidth(10000) >= label->fontMetrics().height() * (label->text().count(u'\n') + 1));
    }
};

QTEST_MAIN(TestCallPopup)
#include "tst_call_popup.moc"
