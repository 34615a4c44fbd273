/*
 * Gives the test doubles their scripted behaviour: answers and file names are handed out first in,
 * first out, and when a script runs dry the double falls back to the default button, an empty file
 * name, or no registry value.
 */
#include "test_doubles.h"

QWidget *RecordingBrowser::widget()
{
    if (!m_widget)
        m_widget = new QWidget;
    return m_widget;
}

MessageRequest::Answer ScriptedMessageBoxes::show(const MessageRequest &request)
{
    shown.append(request);
    if (onShow)
        onShow(request);
    if (!answers.isEmpty())
        return answers.takeFirst();
    return request.defaultButton;
}

QString ScriptedMessageBoxes::openFileName(const FileOpenRequest &request)
{
    fileRequests.append(request);
    return fileNames.isEmpty() ? QString() : fileNames.takeFirst();
}

// Every call counts, but only an add while available and not yet in the tray succeeds.
bool FakeNotificationIcon::add()
{
    ++addCount;
    if (inTray || !available)
        return false;
    inTray = true;
    return true;
}

void FakeNotificationIcon::remove()
{
    ++removeCount;
    inTray = false;
}

std::optional<QString> FakeRegistry::readText(Root, const QString &keyName, const QString &valueName) const
{
    const auto it = values.constFind(keyName + u'\\' + valueName);
    if (it == values.constEnd())
        return std::nullopt;
    return *it;
}
