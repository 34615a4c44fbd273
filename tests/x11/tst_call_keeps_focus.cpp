// SPDX-License-Identifier: GPL-3.0-or-later
#include "caller_settings_lines.h"
#include "core/callerid/handling/caller_display.h"
#include "core/files/text_file.h"
#include "manual_timer_source.h"
#include "recording_browser.h"
#include "scripted_capi_line.h"
#include "scripted_text_line_connection.h"
#include "test_platform.h"
#include "top_level_windows.h"
#include "ui/callerid/call_popup.h"
#include "ui/callerid/caller_display_window.h"
#include "ui/common/bring_to_front.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

// Focus and stacking are the window manager's: this test runs under an X
// server and window manager of its own (tests/support/with_x_server.sh).
class TestCallKeepsFocus : public QObject
{
    Q_OBJECT

private:
    // Recreated in init for each test, so every test starts from fresh objects.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TestPlatform> m_doubles;
    std::unique_ptr<Platform> m_platform;
    std::unique_ptr<ScriptedCapiLine> m_capi;
    std::unique_ptr<ScriptedTextLineConnection> m_source;
    std::unique_ptr<EquipmentSettingsStore> m_equipment;
    RecordingBrowser m_box1;
    RecordingBrowser m_box2;
    std::unique_ptr<ManualTimerSource> m_timers;
    std::unique_ptr<CallerDisplay> m_display;
    std::unique_ptr<CallerDisplayWindow> m_form;
    // Another window the user is typing in ("Nachricht senden", say).
    std::unique_ptr<QWidget> m_typing;
    // Child of m_typing, so it goes when m_typing is reset.
    QLineEdit *m_text = nullptr;

    // The window the window manager gave the keyboard to.
    static WId activeWindowOfTheDesktop()
    {
        QProcess xprop;
        // xprop reads _NET_ACTIVE_WINDOW from the root window, where the window manager records
        // the active window.
        xprop.start("xprop", {"-root", "_NET_ACTIVE_WINDOW"});
        if (!xprop.waitForFinished(10000))
            return 0;
        const QByteArray out = xprop.readAllStandardOutput().trimmed();
        bool ok = false;
        // The id is the text after the last blank, read in base 16.
        const WId id = out.mid(out.lastIndexOf(' ') + 1).toULongLong(&ok, 16);
        // 0 means no answer within ten seconds or an id that could not be read.
        return ok ? id : 0;
    }

    void call(quint16 number, quint32 plci, const QByteArray &caller)
    {
        m_capi->deliver(ScriptedCapiLine::connectInd(number, plci, "4711", caller));
        m_display->takeWaitingMessage();
    }

    void verifyTypingKeepsTheKeyboard()
    {
        QTest::qWait(500); // bounded wait for a focus change that must not come
        // Checked three ways: Qt's active window, the window manager's view through xprop, and the
        // focused widget inside the window.
        QCOMPARE(QApplication::activeWindow(), m_typing.get());
        QCOMPARE(activeWindowOfTheDesktop(), m_typing->winId());
        QCOMPARE(QApplication::focusWidget(), m_text);
    }

private slots:
    // German is set once, before every test.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        // The popup shows every call.
        QVERIFY(TextFile::writeLines(m_dir->filePath("rufmon.ini"),
                                     callerSettingsLines({"", "192.168.0.20", " 1 ", "d", "p", "0", "1", "0", "0", "0"},
                                                         {"4711 Büro"}, {{1, 0}})));
        // Both tables are copied from the source tree into the program folder given to the
        // display.
        for (const char *table : {"d03.txt", "countries.txt"})
            QVERIFY(QFile::copy(FERNPULT_SOURCE_DIR "/data/" + QString::fromLatin1(table), m_dir->filePath(table)));
        m_doubles = std::make_unique<TestPlatform>();
        m_platform = std::make_unique<Platform>(m_doubles->platform());
        m_capi = std::make_unique<ScriptedCapiLine>();
        m_source = std::make_unique<ScriptedTextLineConnection>();
        m_equipment = std::make_unique<EquipmentSettingsStore>(m_dir->filePath("fernpult.ini"));
        m_timers = std::make_unique<ManualTimerSource>();
        // The popup's timers come from the manual source, so they run only when the test drives
        // them; cleanup sets this back to null.
        CallPopup::setTimerSource(m_timers.get());
        m_display = std::make_unique<CallerDisplay>(ProgramDirectory(m_dir->path()), m_doubles->clock, *m_timers,
                                                    *m_capi, *m_source, *m_equipment, m_box1, m_box2);
        m_form = std::make_unique<CallerDisplayWindow>(ProgramDirectory(m_dir->path()), *m_platform, *m_display,
                                                       *m_equipment);
        m_display->load("192.168.0.10");
        m_form->showLoaded();
        // "Popup" of the program: the call list comes up with every call.
        m_form->findChild<QCheckBox *>("prgpop")->click();
        QCOMPARE(m_display->settings().prgpop, 1);

        m_typing = std::make_unique<QWidget>();
        m_typing->setWindowTitle("Nachricht senden");
        m_text = new QLineEdit(m_typing.get());
        (new QVBoxLayout(m_typing.get()))->addWidget(m_text);
        m_typing->setGeometry(600, 500, 300, 80);
        showInFront(m_typing.get());
        QVERIFY(QTest::qWaitForWindowActive(m_typing.get()));
        m_text->setFocus();
        // Qt saying the window is active is not enough; the window manager must agree before any
        // call arrives.
        QTRY_COMPARE(activeWindowOfTheDesktop(), m_typing->winId());
    }

    void cleanup()
    {
        // Typing window first, then the form, then the display it uses, then the popups named
        // Form3, and only after those the timer source they were given.
        m_typing.reset();
        m_form.reset();
        m_display.reset();
        deleteTopLevels({"Form3"});
        CallPopup::setTimerSource(nullptr);
        m_timers.reset();
    }

    void callComesUpBesideTheTypedText()
    {
        // The list starts hidden, so showing it for a call is what must not take the keyboard.
        QVERIFY(m_form->isHidden());
        call(1, 0x101, "301111111");
        // The popup is looked up as a top-level widget named Form3.
        QWidget *popup = findTopLevel("Form3", true);
        QVERIFY(popup);
        QVERIFY(QTest::qWaitForWindowExposed(popup));
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        verifyTypingKeepsTheKeyboard();

        // The next call while both are up, and one after the user minimised the list.
        call(2, 0x201, "302222222");
        verifyTypingKeepsTheKeyboard();
        // Minimised by the user, the list must come back on the next call, still without taking
        // the keyboard.
        m_form->showMinimized();
        QTRY_VERIFY(m_form->isMinimized());
        showInFront(m_typing.get());
        QTRY_COMPARE(activeWindowOfTheDesktop(), m_typing->winId());
        m_text->setFocus();
        call(3, 0x301, "303333333");
        QTRY_VERIFY(!m_form->isMinimized());
        verifyTypingKeepsTheKeyboard();
        // Typed keys must land in the line edit, not in the popup or the list.
        QTest::keyClicks(m_text, "Hallo");
        QCOMPARE(m_text->text(), "Hallo");

        // Opened on purpose ("Status"), the list takes the keyboard as before.
        showInFront(m_form.get());
        // Opened on purpose, the list does become the desktop's active window.
        QTRY_COMPARE(activeWindowOfTheDesktop(), m_form->winId());
    }
};

// QTEST_MAIN creates a QApplication, which real windows need.
QTEST_MAIN(TestCallKeepsFocus)
#include "tst_call_keeps_focus.moc"
