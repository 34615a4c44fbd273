// SPDX-License-Identifier: GPL-3.0-or-later
#include "adapters/web_engine_pane.h"
#include "recording_http_server.h"
#include "ui/dialogs/send_message_dialog.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

// The send-message dialog on the real browser pane, against a loopback box:
// the message and the start page right behind it must both reach the box.
class TestSendMessageToBox : public QObject
{
    Q_OBJECT

private slots:
    void messageAndStartPageReachTheBoxInOrder_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("target");
        QTest::newRow("words") << "Hallo Welt" << QByteArray("/cgi-bin/message?Hallo%20Welt");
        QTest::newRow("empty") << "" << QByteArray("/cgi-bin/message?");
        QTest::newRow("typed line break") << "Zeile1%0AZeile2" << QByteArray("/cgi-bin/message?Zeile1%0AZeile2");
        QTest::newRow("two lines") << "a\nb" << QByteArray("/cgi-bin/message?a%0D%0Ab");
    }
    void messageAndStartPageReachTheBoxInOrder()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, target);
        RecordingHttpServer box;
        QVERIFY(box.listen());
        WebEnginePane pane;
        pane.widget()->show();

        auto *dialog = new SendMessageDialog(pane, [&] { return box.boxAddress(); });
        dialog->show();
        dialog->findChild<QPlainTextEdit *>("Text1")->setPlainText(text);
        QPointer<SendMessageDialog> watch(dialog);
        dialog->findChild<QPushButton *>("Command1")->click();
        QTRY_VERIFY(watch.isNull());

        QVERIFY(box.waitForRequests(2, 20000));
        QCOMPARE(box.targets().mid(0, 2), QList<QByteArray>({target, "/"}));
    }
};

QTEST_MAIN(TestSendMessageToBox)
#include "tst_sendmessage_to_box.moc"
