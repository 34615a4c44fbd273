/*
 * Stands in for each platform interface the core code uses, so tests can drive it without real
 * dialogs, processes, tray or registry. Each double keeps public fields: scripts the test fills
 * beforehand and records it checks afterwards. TestPlatform owns one double of each kind, and the
 * Platform that platform() hands out refers to them, so the TestPlatform must outlive it.
 */
#pragma once

#include "core/platform/browser_pane.h"
#include "core/platform/clock.h"
#include "core/platform/instance_test.h"
#include "core/platform/message_boxes.h"
#include "core/platform/notification_icon.h"
#include "core/platform/platform.h"
#include "core/platform/program_exit.h"
#include "core/platform/program_starter.h"
#include "core/platform/registry.h"

#include <QList>
#include <QMap>
#include <QStringList>
#include <QWidget>
#include <functional>

// Records every address it is given; the widget is an empty placeholder.
class RecordingBrowser final : public BrowserPane
{
public:
    void navigate(const QString &address) override { addresses.append(address); }
    void goBack() override { ++backCount; }
    void goForward() override { ++forwardCount; }
    QWidget *widget() override;

    QStringList addresses;
    int backCount = 0;
    int forwardCount = 0;

private:
    QWidget *m_widget = nullptr;
};

// Answers message boxes from a script and records what was asked. An
// unscripted box is answered with its default button.
class ScriptedMessageBoxes final : public MessageBoxes
{
public:
    MessageRequest::Answer show(const MessageRequest &request) override;
    QString openFileName(const FileOpenRequest &request) override;

    // Queued answers are used in the order they were set, one for each box shown.
    void setNextAnswer(MessageRequest::Answer answer) { answers.append(answer); }
    void setNextFileName(const QString &fileName) { fileNames.append(fileName); }

    QList<MessageRequest> shown;
    QList<FileOpenRequest> fileRequests;
    QList<MessageRequest::Answer> answers;
    QStringList fileNames;
    // Runs while a box is "open", e.g. to check what the window looks like then.
    std::function<void(const MessageRequest &)> onShow;
};

class RecordingProgramStarter final : public ProgramStarter
{
public:
    // Records each call and returns result, so a test can make a start fail.
    bool start(const QString &commandLine, ShowHint hint, bool inTerminal) override
    {
        started.append({commandLine, hint, inTerminal});
        return result;
    }

    struct Start
    {
        QString commandLine;
        ShowHint hint;
        bool inTerminal;
    };
    QList<Start> started;
    bool result = true;
};

class FakeNotificationIcon final : public NotificationIcon
{
    Q_OBJECT
public:
    bool add() override;
    void remove() override;
    bool isInTray() const override { return inTray; }
    // With available false every add() fails.
    bool isAvailable() const override { return available; }

    bool inTray = false;
    bool available = true;
    int addCount = 0;
    int removeCount = 0;
};

class FixedClock final : public Clock
{
public:
    // The same time on every call, so results that hold the time are predictable; a test may set
    // time.
    QDateTime now() const override { return time; }
    QDateTime time = QDateTime(QDate(2026, 12, 12), QTime(14, 3, 22));
};

class FakeInstanceTest final : public InstanceTest
{
public:
    bool anotherInstanceRunning() const override { return another; }
    bool another = false;
};

class FakeRegistry final : public Registry
{
public:
    std::optional<QString> readText(Root root, const QString &keyName, const QString &valueName) const override;
    // readText ignores the root, so a key finds the same text under every root.
    QMap<QString, QString> values; // "key\\value" -> text
};

class RecordingProgramExit final : public ProgramExit
{
public:
    // Only counts; the test process does not end.
    void endNow() override { ++endCount; }
    int endCount = 0;
};

// All doubles together, with a Platform that refers to them.
struct TestPlatform
{
    ScriptedMessageBoxes messageBoxes;
    RecordingProgramStarter programStarter;
    FakeNotificationIcon notificationIcon;
    FixedClock clock;
    FakeInstanceTest instanceTest;
    FakeRegistry registry;
    RecordingProgramExit programExit;

    // Each call builds a new Platform over the same members, so every Platform made here shares
    // what the doubles record.
    Platform platform()
    {
        return {messageBoxes, programStarter, notificationIcon, clock, instanceTest, registry, programExit};
    }
};
