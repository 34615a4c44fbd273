// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/box/config_file.h"
#include "core/box/equipment_settings_store.h"
#include "core/callerid/handling/caller_display.h"
#include "core/platform/platform.h"
#include "recording_browser.h"
#include "recording_browser_pane.h"
#include "scripted_capi_line.h"
#include "scripted_text_line_connection.h"
#include "test_platform.h"
#include "top_level_windows.h"
#include "ui/callerid/call_popup.h"
#include "ui/callerid/caller_display_window.h"
#include "ui/config/agreement_dialog.h"
#include "ui/config/config_dialog.h"
#include "ui/dialogs/about_dialog.h"
#include "ui/dialogs/send_message_dialog.h"
#include "ui/main_window/main_window.h"
#include "ui/phonebook/phone_book_editor.h"
#include "ui/reminders/reminders_window.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A caption as drawn: "&&" is one ampersand, a single "&" marks the mnemonic.
int captionWidth(const QFontMetrics &metrics, const QString &text)
{
    return metrics.size(Qt::TextShowMnemonic, text).width();
}

// Where the style draws a push button's caption and icon, for the button's
// present size.
int buttonRoom(const QPushButton *button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    if (button->isFlat())
        option.features |= QStyleOptionButton::Flat;
    return button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).width();
}

int buttonNeed(const QPushButton *button)
{
    int need = captionWidth(button->fontMetrics(), button->text());
    if (!button->icon().isNull())
        need += button->iconSize().width() + 4;
    return need;
}

// Every caption of the window that does not fit its control, one line each.
QStringList cutCaptions(QWidget *window)
{
    window->ensurePolished();
    QStringList cut;
    auto report = [&](const QWidget *widget, const QString &text, int need, int room) {
        cut.append(u"%1/%2 \"%3\": needs %4, has %5"_s.arg(window->objectName(), widget->objectName(), text)
                       .arg(need)
                       .arg(room));
    };
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        if (!widget->isVisibleTo(window))
            continue;
        if (auto *label = qobject_cast<QLabel *>(widget)) {
            if (label->text().isEmpty() || !label->pixmap().isNull())
                continue;
            if (label->wordWrap()) {
                if (label->heightForWidth(label->width()) > label->height())
                    report(label, label->text(), label->heightForWidth(label->width()), label->height());
            } else if (label->minimumSizeHint().width() > label->width() ||
                       label->minimumSizeHint().height() > label->height()) {
                report(label, label->text(), label->minimumSizeHint().width(), label->width());
            }
        } else if (auto *button = qobject_cast<QPushButton *>(widget)) {
            if (buttonNeed(button) > buttonRoom(button))
                report(button, button->text(), buttonNeed(button), buttonRoom(button));
        } else if (qobject_cast<QCheckBox *>(widget) || qobject_cast<QRadioButton *>(widget)) {
            auto *box = static_cast<QAbstractButton *>(widget);
            if (!box->text().isEmpty() && box->sizeHint().width() > box->width())
                report(box, box->text(), box->sizeHint().width(), box->width());
        } else if (auto *frame = qobject_cast<QGroupBox *>(widget)) {
            if (frame->title().isEmpty())
                continue;
            // The title is drawn in the frame's label room, inset from its edges.
            QStyleOptionGroupBox option;
            option.initFrom(frame);
            option.text = frame->title();
            option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
            option.lineWidth = 1;
            option.textAlignment = frame->alignment();
            if (frame->isFlat())
                option.features |= QStyleOptionFrame::Flat;
            const QRect room =
                frame->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, frame);
            const int need = captionWidth(frame->fontMetrics(), frame->title());
            if (room.left() < 0 || room.right() >= frame->width() || room.width() < need)
                report(frame, frame->title(), need, qMin(room.width(), frame->width()));
        } else if (auto *table = qobject_cast<QTableView *>(widget)) {
            QHeaderView *header = table->horizontalHeader();
            const QAbstractItemModel *model = table->model();
            const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
            for (int column = 0; model && column < model->columnCount(); ++column) {
                if (header->isSectionHidden(column))
                    continue;
                const QString text = model->headerData(column, Qt::Horizontal).toString();
                const int need = captionWidth(header->fontMetrics(), text) + 2 * margin;
                if (need > header->sectionSize(column))
                    report(header, text, need, header->sectionSize(column));
            }
        }
    }
    return cut;
}

} // namespace

// Every caption of every window fits its control with the fonts this
// machine has: a control grows rather than cutting its text.
class TestTextsFit : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TestPlatform> m_doubles;
    std::unique_ptr<Platform> m_platform;
    RecordingBrowserPane m_pane;
    RecordingBrowser m_box2;
    ScriptedCapiLine m_capi;
    ScriptedTextLineConnection m_source;
    std::unique_ptr<EquipmentSettingsStore> m_equipment;
    // Windows that delete themselves on close, deleted after each case.
    QList<QPointer<QWidget>> m_windows;

    ProgramDirectory directory() const { return ProgramDirectory(m_dir->path()); }

    void check(QWidget *window)
    {
        // Measured as the user sees it: shown, with its layouts done.
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const QStringList cut = cutCaptions(window);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));
    }

    void writeConfig()
    {
        ConfigValues values;
        values.boxip = u"192.168.0.10"_s;
        QVERIFY(ConfigFile::WriteConfigFile(m_dir->filePath(u"config.ini"_s), values, false));
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_doubles = std::make_unique<TestPlatform>();
        m_platform = std::make_unique<Platform>(m_doubles->platform());
        m_equipment = std::make_unique<EquipmentSettingsStore>(m_dir->filePath(u"fernpult.ini"_s));
    }

    void cleanup()
    {
        qDeleteAll(m_windows);
        m_windows.clear();
        deleteTopLevels({u"Form3"_s});
    }

    void mainWindow()
    {
        MainWindow window(directory(), *m_platform, m_pane, *m_equipment);
        check(&window);
    }

    void callerDisplay()
    {
        CallerDisplay display(directory(), m_doubles->clock, m_capi, m_source, *m_equipment, m_pane, m_box2);
        CallerDisplayWindow window(directory(), *m_platform, display, *m_equipment);
        display.load(u"192.168.0.10"_s);
        window.showLoaded();
        check(&window);
    }

    void callPopup()
    {
        QWidget *popup = CallPopup::showCall(u"Anruf von 0301234567 Büro Nord"_s);
        check(popup);
    }

    void reminders()
    {
        RemindersWindow window(
            *m_platform, m_pane, [] { return u"192.168.0.10"_s; }, [] {});
        check(&window);
    }

    void configuration()
    {
        writeConfig();
        auto *window = new ConfigDialog(directory(), *m_platform, *m_equipment, {});
        m_windows.append(window);
        check(window);
    }

    void firstRunAgreement()
    {
        auto *window = new ConfigDialog(directory(), *m_platform, *m_equipment, {});
        m_windows.append(window);
        QVERIFY(window->agreementWindow());
        check(window->agreementWindow());
    }

    void phoneBookEditor()
    {
        auto *window = new PhoneBookEditor(directory(), m_doubles->messageBoxes);
        m_windows.append(window);
        check(window);
    }

    void sendMessage()
    {
        SendMessageDialog window(m_pane, [] { return u"192.168.0.10"_s; });
        check(&window);
    }

    void aboutBox()
    {
        AboutDialog window(*m_platform, m_pane, [] {});
        check(&window);
    }
};

QTEST_MAIN(TestTextsFit)
#include "tst_texts_fit.moc"
