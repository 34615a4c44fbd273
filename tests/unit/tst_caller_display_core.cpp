// SPDX-License-Identifier: GPL-3.0-or-later
#include "../support/caller_settings_lines.h"
#include "core/box/equipment_settings_store.h"
#include "core/callerid/handling/caller_display.h"
#include "core/files/text_file.h"
#include "manual_timer_source.h"
#include "recording_browser.h"
#include "scripted_capi_line.h"
#include "scripted_text_line_connection.h"
#include "settable_clock.h"

#include <QLocale>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The caller display without any window: the whole road of a call through
// the core, as a window or a service sees it through its signals.
class TestCallerDisplayCore : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    SettableClock m_clock;
    std::unique_ptr<ScriptedCapiLine> m_capi;
    std::unique_ptr<ScriptedTextLineConnection> m_source;
    std::unique_ptr<EquipmentSettingsStore> m_equipment;
    std::unique_ptr<RecordingBrowser> m_box1;
    std::unique_ptr<RecordingBrowser> m_box2;
    std::unique_ptr<CallerDisplay> m_display;

    // rufmon.ini with the given "bring the window up" and "PC popup" values;
    // MSN 4711 "Büro" to box 1.
    void load(const char *prgpop = "0", const char *showmsg2box = "1")
    {
        QVERIFY(TextFile::writeLines(
            m_dir->filePath("rufmon.ini"),
            callerSettingsLines({"alt", "192.168.0.20", "1", "d", "p", prgpop, showmsg2box, "0", "0", "0"},
                                {"4711 Büro"}, {{1, 0}})));
        m_display = std::make_unique<CallerDisplay>(ProgramDirectory(m_dir->path()), m_clock, *m_capi, *m_source,
                                                    *m_equipment, *m_box1, *m_box2);
        m_display->load("192.168.0.10");
        m_display->setPolling(true);
    }

    void call(quint16 number, quint32 plci)
    {
        m_capi->deliver(ScriptedCapiLine::connectInd(number, plci, "4711", "301234567"));
    }

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        for (const char *table : {"d03.txt", "countries.txt"})
            QVERIFY(QFile::copy(FERNPULT_SOURCE_DIR "/data/" + QString::fromLatin1(table), m_dir->filePath(table)));
        m_capi = std::make_unique<ScriptedCapiLine>();
        m_source = std::make_unique<ScriptedTextLineConnection>();
        m_equipment = std::make_unique<EquipmentSettingsStore>(m_dir->filePath("fernpult.ini"));
        m_box1 = std::make_unique<RecordingBrowser>();
        m_box2 = std::make_unique<RecordingBrowser>();
    }
    void cleanup() { m_display.reset(); }

    void loadRegistersReadsTheSettingsAndAsksTheBoxes()
    {
        load();
        QVERIFY(m_display->isLoaded());
        QVERIFY(m_display->poll().isRegistered());
        QCOMPARE(m_display->state(), LineState{LineState::Kind::Ready});
        QCOMPARE(m_display->settings().dboxip, "192.168.0.10");
        QCOMPARE(m_display->settings().dboxip2, "192.168.0.20");
        QCOMPARE(m_display->settings().msnRows[0].label, "Büro");
        QCOMPARE(m_box1->addresses, QStringList{"http://192.168.0.10/logo.gif"});
        QCOMPARE(m_box2->addresses, QStringList{"http://192.168.0.20/cgi-bin/info?version"});
        QCOMPARE(TextFile::readLines(m_dir->filePath("rufmon.log")), QStringList{""});
    }

    // What a window shows comes from the signals: the text, the popup, the
    // wish to come up, and whether the log was written.
    void aCallIsAnnouncedThroughTheSignals_data()
    {
        QTest::addColumn<QByteArray>("prgpop");
        QTest::addColumn<QByteArray>("showmsg2box");
        QTest::addColumn<int>("bringUps");
        QTest::addColumn<int>("popups");
        QTest::newRow("popup") << QByteArray("0") << QByteArray("1") << 0 << 1;
        QTest::newRow("window up, no popup") << QByteArray("1") << QByteArray("0") << 1 << 0;
        QTest::newRow("hand-edited 2 reads as ticked") << QByteArray("2") << QByteArray("0") << 1 << 0;
    }
    void aCallIsAnnouncedThroughTheSignals()
    {
        QFETCH(QByteArray, prgpop);
        QFETCH(QByteArray, showmsg2box);
        QFETCH(int, bringUps);
        QFETCH(int, popups);
        load(prgpop.constData(), showmsg2box.constData());
        QSignalSpy shown(m_display.get(), &CallerDisplay::callShown);
        QSignalSpy popup(m_display.get(), &CallerDisplay::popupWanted);
        QSignalSpy up(m_display.get(), &CallerDisplay::bringUpWanted);
        QSignalSpy logged(m_display.get(), &CallerDisplay::callLogged);

        call(1, 0x101);
        const QString text = "Eingehender Anruf aus: Berlin von 0301234567 an 4711 (Büro)";
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().first().toString(), text);
        QCOMPARE(popup.size(), popups);
        if (popups) {
            // The desktop's notification gets the call's parts on their own.
            const auto notice = popup.first().at(1).value<CallNotice>();
            QCOMPARE(notice.callernr, "0301234567");
            QCOMPARE(notice.caller(), "0301234567");
            QCOMPARE(notice.origin, "Berlin");
            QCOMPARE(notice.msntext, "4711 (Büro)");
            QCOMPARE(notice.timeText, "14:03:22");
            QVERIFY(notice.hasNumber());
        }
        QCOMPARE(up.size(), bringUps);
        QCOMPARE(m_box1->addresses.last(), "http://192.168.0.10/cgi-bin/message?" + text);
        QCOMPARE(m_display->calls().cellText(0, 0), "0301234567 ");

        m_capi->deliver(ScriptedCapiLine::disconnectInd(2, 0x101, 0x3490));
        QCOMPARE(logged.size(), 1);
        QCOMPARE(logged.first().first().toBool(), true);
        QCOMPARE(m_display->calls().cellText(0, 4), "Anrufer hat aufgelegt");
    }

    // A withheld caller and one the network cannot tell are "Unbekannt", as
    // from the network sources: filtered out while unknown calls are not to
    // be reported, and logged under that name.
    void withheldLineCallerIsUnknown_data()
    {
        QTest::addColumn<int>("octet3");
        QTest::addColumn<int>("octet3a");
        QTest::newRow("restricted, national, ISDN plan") << 0x21 << 0xA0;
        QTest::newRow("not available, international") << 0x11 << 0xC0;
    }
    void withheldLineCallerIsUnknown()
    {
        QFETCH(int, octet3);
        QFETCH(int, octet3a);
        load();
        QSignalSpy shown(m_display.get(), &CallerDisplay::callShown);
        QSignalSpy logged(m_display.get(), &CallerDisplay::callLogged);
        m_capi->deliver(ScriptedCapiLine::connectInd(1, 0x101, "4711", "", quint8(octet3), quint8(octet3a)));
        m_capi->deliver(ScriptedCapiLine::disconnectInd(2, 0x101, 0x3490));
        QCOMPARE(logged.size(), 1);
        QCOMPARE(shown.size(), 0);
        QCOMPARE(m_box1->addresses, QStringList{"http://192.168.0.10/logo.gif"});
        const QStringList log = TextFile::readLines(m_dir->filePath("rufmon.log")).value();
        // The empty line is the one the load starts a new log with.
        QVERIFY2(log.size() == 2 && log.first().isEmpty(), qPrintable(log.join(u'|')));
        QVERIFY2(log.last().startsWith("Unbekannt \t4711 (Büro)\t"), qPrintable(log.last()));
    }

    // Calls that came while the display was off are worked off when it is
    // switched on, each with the date and time it came: in the box's text,
    // the list and the log.
    void callsThatWaitedKeepTheirTime()
    {
        QVERIFY(TextFile::writeLines(
            m_dir->filePath("rufmon.ini"),
            callerSettingsLines({"alt", "", "1", "d", "p", "0", "0", "0", "1", "1"}, {"4711 Büro"}, {{1, 0}})));
        ManualTimerSource timers;
        m_display = std::make_unique<CallerDisplay>(ProgramDirectory(m_dir->path()), m_clock, timers, *m_capi,
                                                    *m_source, *m_equipment, *m_box1, *m_box2);
        m_display->load("192.168.0.10");
        QVERIFY(m_display->poll().isRegistered());
        QVERIFY(!m_display->poll().isPolling());

        m_clock.setTime(QDateTime(QDate(2026, 12, 12), QTime(8, 36, 5)));
        call(1, 0x101);
        timers.advance(14000);
        m_clock.advanceSeconds(14);
        m_capi->deliver(ScriptedCapiLine::connectInd(2, 0x201, "4711", "409876543"));
        timers.advance(31000);
        m_clock.advanceSeconds(31);
        m_display->setPolling(true);

        const QStringList messages = m_box1->addresses.mid(1);
        QCOMPARE(messages.size(), 2);
        QVERIFY2(messages[0].endsWith("an 4711 (Büro) am 12.12.2026 um 08:36:05"), qPrintable(messages[0]));
        QVERIFY2(messages[1].endsWith("an 4711 (Büro) am 12.12.2026 um 08:36:19"), qPrintable(messages[1]));
        const CallListModel &calls = m_display->calls();
        QCOMPARE(calls.cellText(0, 3), "08:36:19");
        QCOMPARE(calls.cellText(1, 3), "08:36:05");

        m_capi->deliver(ScriptedCapiLine::disconnectInd(3, 0x101, 0x3490));
        const QStringList log = TextFile::readLines(m_dir->filePath("rufmon.log")).value();
        QVERIFY2(log.last().contains("\t12.12.2026\t08:36:05\t"), qPrintable(log.last()));
    }

    // An edit is in force from the next call on, saved or not; saving writes it.
    void editedSettingsCountAtOnceAndSave()
    {
        load();
        CallerSettings edited = m_display->settings();
        edited.msnRows[0].label = "Praxis";
        m_display->setSettings(edited);
        QSignalSpy shown(m_display.get(), &CallerDisplay::callShown);
        call(1, 0x101);
        QVERIFY(shown.first().first().toString().endsWith("an 4711 (Praxis)"));
        QVERIFY(TextFile::readLines(m_dir->filePath("rufmon.ini")).value().at(10) != "4711 Praxis");

        QVERIFY(m_display->saveSettings());
        const QStringList lines = TextFile::readLines(m_dir->filePath("rufmon.ini")).value();
        QCOMPARE(lines.at(0), "192.168.0.10");
        QCOMPARE(lines.at(10), "4711 Praxis");
    }

    // Another source chosen takes over at once: the line is let go, the
    // router is connected and its state is the one shown.
    void aSourceChosenAnewTakesOver()
    {
        load();
        QSignalSpy states(m_display.get(), &CallerDisplay::stateChanged);
        EquipmentSettings settings = m_equipment->settings();
        settings.callSource = EquipmentSettings::CallSource::Fritzbox;
        settings.address = "127.0.0.1";
        QVERIFY(m_equipment->save(settings));
        QCOMPARE(m_capi->releases, 1);
        QCOMPARE(m_source->log.first(), "open 127.0.0.1 1012");
        QCOMPARE(m_display->state().kind, LineState::Kind::Ready);
        QCOMPARE(m_display->state().source, "Router-Anrufmonitor 127.0.0.1:1012");
        QVERIFY(!states.isEmpty());

        QSignalSpy shown(m_display.get(), &CallerDisplay::callShown);
        m_source->send("13.12.26 20:15:01;RING;0;0301234567;4711;SIP0;");
        QCOMPARE(shown.size(), 1);
    }

    // Released (the program ends), every open call still gets its log line.
    void releaseLogsTheOpenCalls()
    {
        load();
        call(1, 0x101);
        QVERIFY(m_display->release());
        const QStringList log = TextFile::readLines(m_dir->filePath("rufmon.log")).value();
        QCOMPARE(log.size(), 2);
        QVERIFY(log.last().endsWith("\tAnrufer hat aufgelegt"));
        QCOMPARE(m_display->state().kind, LineState::Kind::Off);
    }

    // A box that did not take a request leaves a note that names it and why,
    // until a request to that box succeeds again; the other box is not touched.
    void aFailedBoxRequestLeavesANoteUntilOneSucceeds()
    {
        load();
        QSignalSpy notes(m_display.get(), &CallerDisplay::boxNoteChanged);
        call(1, 0x101);
        m_box1->answerLast("Verbindung abgelehnt");
        const QString note = "Box 1 nicht erreichbar: Verbindung abgelehnt (http://192.168.0.10/cgi-bin/message)";
        QCOMPARE(m_display->boxNote(1), note);
        QVERIFY(m_display->boxNote(2).isEmpty());
        QCOMPARE(notes.size(), 1);
        QCOMPARE(notes.first(), (QVariantList{1, note}));
        // The same failure again changes nothing.
        m_box1->answerLast("Verbindung abgelehnt");
        QCOMPARE(notes.size(), 1);

        m_box2->answerLast("HTTP-Status 404");
        QCOMPARE(m_display->boxNote(2), "Box 2 nicht erreichbar: HTTP-Status 404 (http://192.168.0.20/cgi-bin/info)");
        m_box1->answerLast({});
        QVERIFY(m_display->boxNote(1).isEmpty());
        QCOMPARE(notes.last(), (QVariantList{1, QString()}));
        QVERIFY(!m_display->boxNote(2).isEmpty());
    }

    // A login in the box's address never shows in a note.
    void aNoteShowsNoLogin()
    {
        load();
        m_box1->navigate("http://anna:geheim@192.168.0.10/cgi-bin/message?Hallo");
        m_box1->answerLast("HTTP-Status 401");
        QCOMPARE(m_display->boxNote(1),
                 "Box 1 nicht erreichbar: HTTP-Status 401 (http://192.168.0.10/cgi-bin/message)");
    }
};

QTEST_GUILESS_MAIN(TestCallerDisplayCore)
#include "tst_caller_display_core.moc"
