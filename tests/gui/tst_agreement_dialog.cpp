// SPDX-License-Identifier: GPL-3.0-or-later
#include "test_platform.h"
#include "ui/config/agreement_dialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

// Each test gets a new parent widget, a new dialog and new platform doubles from init(), so state
// left by one test, such as a ticked box or a removed tray icon, never reaches the next.
class TestAgreementDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void captionsAndText();
    void weiterFollowsTick();
    void weiterHandsOverToDialog();
    void endingDeclines_data();
    void endingDeclines();

private:
    // Aborts the whole run with qFatal rather than failing one test, so a renamed control stops
    // every test at its first lookup.
    template <typename T> T *child(const QString &name) const
    {
        T *widget = m_window->findChild<T *>(name);
        if (!widget)
            qFatal("no control %s", qPrintable(name));
        return widget;
    }
    // Clicks through QTest, so a click on a disabled button is delivered but does not trigger the
    // button.
    void click(const QString &name) const { QTest::mouseClick(child<QAbstractButton>(name), Qt::LeftButton); }

    std::unique_ptr<TestPlatform> m_test;
    std::unique_ptr<QWidget> m_dialog; // stands in for the configuration dialog
    std::unique_ptr<AgreementDialog> m_window;
};

// The tray icon starts as present so the decline tests can watch it go; the parent widget starts
// minimized and disabled so that handing over shows up as it being restored and enabled.
void TestAgreementDialog::init()
{
    m_test = std::make_unique<TestPlatform>();
    m_test->notificationIcon.inTray = true;
    m_dialog = std::make_unique<QWidget>();
    m_dialog->setWindowState(Qt::WindowMinimized);
    m_dialog->setEnabled(false);
    m_dialog->show();
    Platform platform = m_test->platform();
    // The dialog is built on a copy of the doubles' platform and on the minimized parent widget.
    m_window = std::make_unique<AgreementDialog>(platform, m_dialog.get());
    m_window->show();
}

void TestAgreementDialog::cleanup()
{
    // Torn down in reverse order of creation: the dialog first, then the parent widget it was
    // given, then the doubles its platform came from.
    m_window.reset();
    m_dialog.reset();
    m_test.reset();
}

void TestAgreementDialog::captionsAndText()
{
    QCOMPARE(m_window->windowTitle(), u"HINWEIS"_s);
    const QString text = child<QLabel>(u"Label1"_s)->text();
    // Worked count: the opening sentence, then exactly 149 spaces, then the rest of the agreement
    // make 485 characters in all.
    QCOMPARE(text.size(), 485);
    const QString opening = u"Sie verwenden dieses Programm zum ersten Mal, deshalb müssen Sie folgender "
                            u"Vereinbarung zustimmen, um das Programm verwenden zu können:"_s;
    QVERIFY(text.startsWith(opening));
    // Together with the next two checks this pins the padding to exactly 149 spaces: one more
    // would make the rest begin with a space.
    QCOMPARE(text.mid(opening.size(), 149), QString(149, u' '));
    const QString rest = text.mid(opening.size() + 149);
    QVERIFY(!rest.startsWith(u' '));
    QVERIFY(rest.contains(u"eigene Gefahr"));
    QVERIFY(child<QLabel>(u"Label1"_s)->wordWrap());
    QCOMPARE(child<QCheckBox>(u"Check1"_s)->text(), u"Ich bin damit einverstanden"_s);
    QCOMPARE(child<QPushButton>(u"Command1"_s)->text(), u"Weiter"_s);
    QCOMPARE(child<QPushButton>(u"Command2"_s)->text(), u"Beenden"_s);
    QVERIFY(!(m_window->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QCOMPARE(m_window->minimumSize(), m_window->maximumSize());
}

void TestAgreementDialog::weiterFollowsTick()
{
    auto *weiter = child<QPushButton>(u"Command1"_s);
    QVERIFY(!child<QCheckBox>(u"Check1"_s)->isChecked());
    QVERIFY(!weiter->isEnabled());

    click(u"Command1"_s); // disabled: nothing happens
    // The dialog stays up and the parent stays disabled, so nothing was handed over.
    QVERIFY(m_window->isVisible());
    QVERIFY(!m_dialog->isEnabled());

    click(u"Check1"_s);
    QVERIFY(weiter->isEnabled());
    click(u"Check1"_s);
    QVERIFY(!weiter->isEnabled());
    // Space on the focused box toggles it like a click and enables the button again.
    QTest::keyClick(child<QCheckBox>(u"Check1"_s), Qt::Key_Space);
    QVERIFY(weiter->isEnabled());
}

void TestAgreementDialog::weiterHandsOverToDialog()
{
    QVERIFY(m_dialog->isMinimized());
    click(u"Check1"_s);
    click(u"Command1"_s);

    QVERIFY(!m_window->isVisible());
    QVERIFY(m_dialog->isVisible());
    QVERIFY(!m_dialog->isMinimized());
    QVERIFY(m_dialog->isEnabled());
    // Going on keeps the tray icon and does not end the program.
    QCOMPARE(m_test->notificationIcon.removeCount, 0);
    QCOMPARE(m_test->programExit.endCount, 0);
}

void TestAgreementDialog::endingDeclines_data()
{
    // Row "Beenden" declines with the Command2 button, row "close box" by closing the window; both
    // must behave the same.
    QTest::addColumn<bool>("viaCloseBox");
    QTest::newRow("Beenden") << false;
    QTest::newRow("close box") << true;
}

void TestAgreementDialog::endingDeclines()
{
    QFETCH(bool, viaCloseBox);
    // The box is ticked first, so declining counts even after agreeing.
    click(u"Check1"_s);
    if (viaCloseBox)
        m_window->close();
    else
        click(u"Command2"_s);

    // Either way the tray icon is removed once and the program ended once, the parent stays
    // disabled and no message box appears.
    QCOMPARE(m_test->notificationIcon.removeCount, 1);
    QVERIFY(!m_test->notificationIcon.inTray);
    QCOMPARE(m_test->programExit.endCount, 1);
    QVERIFY(!m_dialog->isEnabled());
    QVERIFY(m_test->messageBoxes.shown.isEmpty());
}

QTEST_MAIN(TestAgreementDialog)
#include "tst_agreement_dialog.moc"
