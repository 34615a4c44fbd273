// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording_browser.h"
#include "ui/dialogs/send_message_dialog.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

// Opens the send-message dialog on the heap and checks its fixed layout, focus order, what it
// sends for each box type, and that closing sends nothing. open() passes lambdas that read m_boxip
// and m_boxType only when called, and keeps the dialog in a QPointer. The QPointer becomes null
// once the dialog deletes itself. processDeletes runs pending deferred deletions so a test can
// check that right away. A send yields two addresses in m_pane: the message and then the box's
// start page.
class TestSendMessageDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void layout();
    void send_data();
    void send();
    void boxAddressTakenAtSending();
    void enigma2BoxGetsAWholeTextThatStays();
    void closingSendsNothing_data();
    void closingSendsNothing();
    void enterAndEscapeStayInText();

private:
    SendMessageDialog *open();
    template <typename T> T *child(const QString &name) const
    {
        // Goes through the QPointer, so a dialog that is already gone is reported as a missing
        // control, and qFatal stops the whole run.
        T *widget = m_dialog ? m_dialog->findChild<T *>(name) : nullptr;
        if (!widget)
            qFatal("no control %s", qPrintable(name));
        return widget;
    }
    // Runs every pending deleteLater at once, without returning to the event loop, so
    // self-deletion after sending or closing can be checked on the next line.
    void processDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    RecordingBrowser m_pane;
    QString m_boxip;
    EquipmentSettings::BoxType m_boxType = EquipmentSettings::BoxType::Enigma1;
    QPointer<SendMessageDialog> m_dialog;
};

void TestSendMessageDialog::init()
{
    m_pane.addresses.clear();
    m_boxip = u"192.168.0.10"_s;
    m_boxType = EquipmentSettings::BoxType::Enigma1;
}

void TestSendMessageDialog::cleanup()
{
    // Deleting a null pointer does nothing, so this also covers tests where the dialog has already
    // deleted itself.
    delete m_dialog.data();
}

SendMessageDialog *TestSendMessageDialog::open()
{
    m_dialog = new SendMessageDialog(
        m_pane, [this] { return m_boxip; }, [this] { return m_boxType; });
    m_dialog->show();
    return m_dialog;
}

void TestSendMessageDialog::layout()
{
    open();
    QCOMPARE(m_dialog->windowTitle(), u"Nachricht senden"_s);
    // Fixed at 312×206 as a tool window without minimize or maximize buttons.
    QCOMPARE(m_dialog->size(), QSize(312, 206));
    QCOMPARE(m_dialog->minimumSize(), m_dialog->maximumSize());
    QCOMPARE(m_dialog->windowType(), Qt::Tool);
    QVERIFY(!(m_dialog->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    auto *text = child<QPlainTextEdit>(u"Text1"_s);
    QVERIFY(text->toPlainText().isEmpty());
    QCOMPARE(text->geometry(), QRect(8, 8, 289, 161));
    QCOMPARE(child<QPushButton>(u"Command1"_s)->text(), u"Senden"_s);
    QCOMPARE(child<QPushButton>(u"Command1"_s)->geometry(), QRect(48, 176, 97, 25));
    QCOMPARE(child<QPushButton>(u"Command2"_s)->text(), u"Abbrechen"_s);
    QCOMPARE(child<QPushButton>(u"Command2"_s)->geometry(), QRect(160, 176, 97, 25));

    m_dialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_dialog));
    QCOMPARE(QApplication::focusWidget(), text);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), child<QPushButton>(u"Command1"_s));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), child<QPushButton>(u"Command2"_s));
    QVERIFY(text->toPlainText().isEmpty());
}

void TestSendMessageDialog::send_data()
{
    QTest::addColumn<QStringList>("typedLines"); // Enter pressed between them
    QTest::addColumn<QString>("expectedMessage");

    // For Enigma1 the text is appended as typed, without encoding: spaces, umlauts, "&" and "?"
    // stay raw.
    QTest::newRow("blank unchanged") << QStringList{u"Hallo Welt"_s}
                                     << u"http://192.168.0.10/cgi-bin/message?Hallo Welt"_s;
    QTest::newRow("empty text") << QStringList{} << u"http://192.168.0.10/cgi-bin/message?"_s;
    // Enter between the lines turns into "\r\n" in the sent address.
    QTest::newRow("lines with CR LF") << QStringList{u"Zeile 1"_s, u"Zeile 2"_s}
                                      << u"http://192.168.0.10/cgi-bin/message?Zeile 1\r\nZeile 2"_s;
    // A typed "%0A" is sent as those three characters and is not turned into a line break.
    QTest::newRow("typed %0A stays") << QStringList{u"a%0Ab"_s} << u"http://192.168.0.10/cgi-bin/message?a%0Ab"_s;
    QTest::newRow("umlauts and signs") << QStringList{u"Grüße & Küsse?"_s}
                                       << u"http://192.168.0.10/cgi-bin/message?Grüße & Küsse?"_s;
}

void TestSendMessageDialog::send()
{
    QFETCH(QStringList, typedLines);
    QFETCH(QString, expectedMessage);
    open();
    auto *text = child<QPlainTextEdit>(u"Text1"_s);
    for (qsizetype i = 0; i < typedLines.size(); ++i) {
        if (i > 0)
            QTest::keyClick(text, Qt::Key_Return);
        text->insertPlainText(typedLines.at(i));
    }
    QVERIFY(m_pane.addresses.isEmpty());

    QTest::mouseClick(child<QPushButton>(u"Command1"_s), Qt::LeftButton);
    // The message is followed by the start page. For Enigma1 the start page address has no
    // trailing slash.
    QCOMPARE(m_pane.addresses, (QStringList{expectedMessage, u"http://192.168.0.10"_s}));
    processDeletes();
    // After sending, the dialog deletes itself, so the QPointer is null once deferred deletes have
    // run.
    QVERIFY(!m_dialog);
}

void TestSendMessageDialog::boxAddressTakenAtSending()
{
    open();
    // Changed after the dialog is open, so the address is read when sending.
    m_boxip = u"dreambox"_s;
    QTest::keyClicks(child<QPlainTextEdit>(u"Text1"_s), u"x"_s);
    QTest::mouseClick(child<QPushButton>(u"Command1"_s), Qt::LeftButton);
    QCOMPARE(m_pane.addresses, (QStringList{u"http://dreambox/cgi-bin/message?x"_s, u"http://dreambox"_s}));
}

void TestSendMessageDialog::enigma2BoxGetsAWholeTextThatStays()
{
    open();
    m_boxType = EquipmentSettings::BoxType::Enigma2;
    QTest::keyClicks(child<QPlainTextEdit>(u"Text1"_s), u"Tor! 1:0 #Sport & mehr?"_s);
    QTest::mouseClick(child<QPushButton>(u"Command1"_s), Qt::LeftButton);
    // For Enigma2 the whole text is percent-encoded ("!", space, ":", "#", "&" and "?") with
    // type=1 and timeout=-1 appended, and the start page ends with a slash.
    QCOMPARE(m_pane.addresses,
             (QStringList{
                 u"http://192.168.0.10/web/message?text=Tor%21%201%3A0%20%23Sport%20%26%20mehr%3F&type=1&timeout=-1"_s,
                 u"http://192.168.0.10/"_s}));
}

void TestSendMessageDialog::closingSendsNothing_data()
{
    QTest::addColumn<bool>("viaCloseBox");
    QTest::newRow("Abbrechen") << false;
    QTest::newRow("close box") << true;
}

void TestSendMessageDialog::closingSendsNothing()
{
    QFETCH(bool, viaCloseBox);
    open();
    QTest::keyClicks(child<QPlainTextEdit>(u"Text1"_s), u"Nicht senden"_s);
    // Both ways of closing delete the dialog without sending. A freshly opened dialog starts with
    // an empty text.
    if (viaCloseBox)
        m_dialog->close();
    else
        QTest::mouseClick(child<QPushButton>(u"Command2"_s), Qt::LeftButton);
    processDeletes();
    QVERIFY(!m_dialog);
    QVERIFY(m_pane.addresses.isEmpty());

    open();
    QVERIFY(child<QPlainTextEdit>(u"Text1"_s)->toPlainText().isEmpty());
}

void TestSendMessageDialog::enterAndEscapeStayInText()
{
    open();
    m_dialog->activateWindow();
    auto *text = child<QPlainTextEdit>(u"Text1"_s);
    text->setFocus();
    QTest::keyClicks(text, u"eins"_s);
    // Return and Enter each add a line break rather than sending, and Escape neither closes nor
    // deletes the dialog. That gives "eins\n\nzwei".
    QTest::keyClick(text, Qt::Key_Return);
    QTest::keyClick(text, Qt::Key_Enter);
    QTest::keyClicks(text, u"zwei"_s);
    QTest::keyClick(text, Qt::Key_Escape);
    processDeletes();

    QVERIFY(m_dialog && m_dialog->isVisible());
    QCOMPARE(text->toPlainText(), u"eins\n\nzwei"_s);
    QVERIFY(m_pane.addresses.isEmpty());
}

QTEST_MAIN(TestSendMessageDialog)
#include "tst_send_message_dialog.moc"
