// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/box/box_request.h"

#include "core/reminders/reminders.h"

#include <QWidget>
#include <functional>

class Browser;
class QComboBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTimer;
class ReminderScheduler;
struct Platform;

// The reminders window. Built hidden at start-up and kept for the whole run;
// its scheduler sends due reminders whether the window is shown or not.
class RemindersWindow final : public QWidget, public Reminders
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RemindersWindow)

public:
    // boxip and boxType are asked at every sending (no boxType: an Enigma1
    // box); countChanged runs after every change of the list.
    RemindersWindow(Platform &platform, Browser &pane, std::function<QString()> boxip,
                    std::function<void()> countChanged, std::function<EquipmentSettings::BoxType()> boxType = {},
                    QWidget *parent = nullptr);

    int count() const override;
    void showWindow() override;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void buildWindow();
    void optionChosen();
    void addClicked();
    void takeBackClicked();
    void onReminderDue(const QString &message);
    void onLinesChanged();
    void onReturnTick();
    void onProgressTick();
    void updateProgress();
    QString typedText() const;
    QString boxAddress(BoxRequest::Page page, const QString &text = {}) const;

    Platform &m_platform;
    Browser &m_pane;
    std::function<QString()> m_boxip;
    std::function<void()> m_countChanged;
    std::function<EquipmentSettings::BoxType()> m_boxType;
    ReminderScheduler *m_scheduler = nullptr;
    bool m_firstReturn = true;

    QRadioButton *m_atClockTime = nullptr;
    QRadioButton *m_inMinutes = nullptr;
    QComboBox *m_minutesFromNowPicker = nullptr;
    QComboBox *m_hourPicker = nullptr;
    QComboBox *m_minutePicker = nullptr;
    QPlainTextEdit *m_reminderText = nullptr;
    QPushButton *m_addButton = nullptr;
    QPushButton *m_takeBackButton = nullptr;
    QListWidget *m_reminderList = nullptr;
    QProgressBar *m_progressBar = nullptr;
    QLabel *m_countLabel = nullptr;
    QPushButton *m_closeButton = nullptr;
    QTimer *m_progressTimer = nullptr;
    QTimer *m_returnTimer = nullptr;
};
