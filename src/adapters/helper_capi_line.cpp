// SPDX-License-Identifier: GPL-3.0-or-later
#include "adapters/helper_capi_line.h"

#include "core/logging/log_categories.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

using Type = LineFrame::Type;
using namespace Qt::StringLiterals;

namespace {

// The library's answer when it finds no way to a line at all.
constexpr quint16 RegisterNotInstalled = 0x1009;

// The names under which the caller display window offers the other call sources.
const QString NoLineSetUp =
    u"auf diesem Rechner ist keine ISDN-Leitung eingerichtet: weder ein CAPI-Gerät (/dev/capi20) noch eine Leitung "
    u"über das Netz (eine Zeile REMOTE in ~/.capi20rc oder /etc/capi20.conf). Anrufe kommen auch über den "
    u"„Router-Anrufmonitor (z. B. FRITZ!Box)“ oder den „Caller-ID-Server (NCID)“: unter „Anrufquelle“ wählen und "
    u"speichern"_s;

bool hasRemoteLine(const QString &configFile)
{
    QFile file(configFile);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The library reads only a few lines of it; a sane file is small.
    const QList<QByteArray> lines = file.read(64 * 1024).split('\n');
    return std::any_of(lines.cbegin(), lines.cend(), [](const QByteArray &line) {
        const QList<QByteArray> words = line.simplified().split(' ');
        return words.size() >= 2 && words.first().compare("REMOTE", Qt::CaseInsensitive) == 0;
    });
}

} // namespace

HelperCapiLine::HelperCapiLine(QObject *parent) : HelperCapiLine(defaultHelperPath(), parent)
{}

HelperCapiLine::HelperCapiLine(const QString &helperPath, QObject *parent)
    : HelperCapiLine(helperPath, machineSetupPlaces(), parent)
{}

HelperCapiLine::HelperCapiLine(const QString &helperPath, const SetupPlaces &places, QObject *parent)
    : CapiLine(parent), m_helperPath(helperPath), m_setupPlaces(places)
{}

HelperCapiLine::SetupPlaces HelperCapiLine::machineSetupPlaces()
{
    // The helper runs with the program's environment, so the library reads
    // this HOME.
    const QString home = qEnvironmentVariable("HOME");
    QStringList configFiles;
    if (!home.isEmpty())
        configFiles << home + u"/.capi20rc"_s;
    configFiles << u"/etc/capi20.conf"_s;
    return {configFiles, {u"/dev/capi20"_s, u"/dev/isdn/capi20"_s}};
}

bool HelperCapiLine::lineIsSetUp(const SetupPlaces &places)
{
    return std::any_of(places.devices.cbegin(), places.devices.cend(),
                       [](const QString &device) { return QFileInfo::exists(device); }) ||
           std::any_of(places.configFiles.cbegin(), places.configFiles.cend(), hasRemoteLine);
}

HelperCapiLine::~HelperCapiLine()
{
    // The running helper and any ended one not reaped yet, each reaped here
    // so that nothing is left behind.
    for (QProcess *process : findChildren<QProcess *>(Qt::FindDirectChildrenOnly)) {
        process->disconnect(this);
        end(process, 300);
    }
}

void HelperCapiLine::end(QProcess *process, int graceMs)
{
    if (process->state() == QProcess::NotRunning)
        return;
    // Killed inside the library, the helper would leave libcapi20's
    // machine-wide lock taken; asked to end, it stops between two calls.
    process->terminate();
    if (!process->waitForFinished(graceMs)) {
        process->kill();
        process->waitForFinished(1000);
    }
}

QString HelperCapiLine::defaultHelperPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/fernpult-line");
}

qint64 HelperCapiLine::helperProcessId() const
{
    return m_process ? m_process->processId() : 0;
}

void HelperCapiLine::open(quint16 maxLogicalConnection, quint16 maxBDataBlocks, quint16 maxBDataLen)
{
    dropHelper();
    m_decoder = LineFrameDecoder();
    m_phase = Phase::Registering;
    auto *process = new QProcess(this);
    m_process = process;
    // The library prints its diagnostics at every attempt, ten lines when no
    // line is set up at all; they belong in the log, not on the user's
    // terminal.
    if (lcLine().isDebugEnabled()) {
        connect(process, &QProcess::readyReadStandardError, process, [process] { logHelperOutput(process, false); });
        connect(process, &QProcess::finished, process, [process] { logHelperOutput(process, true); });
    } else {
        process->setStandardErrorFile(QProcess::nullDevice());
    }
    connect(process, &QProcess::readyReadStandardOutput, this, &HelperCapiLine::onReadyRead);
    connect(process, &QProcess::finished, this, &HelperCapiLine::onHelperEnded);
    connect(process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        // A crash or a kill also ends in finished(); only a helper that never
        // started has nothing else to say.
        if (error == QProcess::FailedToStart)
            onHelperEnded();
    });
    process->start(m_helperPath, {});
    process->write(LineFrame::encodeRegister(maxLogicalConnection, maxBDataBlocks, maxBDataLen));
}

void HelperCapiLine::put(const QByteArray &message)
{
    if (m_phase != Phase::Registered || !m_process || !LineFrame::isCapiMessage(message))
        return;
    m_process->write(LineFrame::encode(Type::Put, message));
}

void HelperCapiLine::onReadyRead()
{
    if (!m_process)
        return;
    m_decoder.feed(m_process->readAllStandardOutput());
    while (m_phase != Phase::Idle) {
        const std::optional<LineFrame> frame = m_decoder.next();
        if (!frame)
            break;
        switch (frame->type) {
        case Type::Registered:
            if (m_phase == Phase::Registering) {
                m_phase = Phase::Registered;
                emit registered(frame->value());
            }
            break;
        case Type::Message:
            if (m_phase == Phase::Registered)
                emit messageArrived(frame->payload);
            break;
        case Type::Refused:
            if (frame->value() == RegisterNotInstalled && !lineIsSetUp(m_setupPlaces))
                fail(Failure::NoLine, frame->value(), NoLineSetUp);
            else
                fail(Failure::Refused, frame->value(), {});
            break;
        case Type::NotInstalled:
            fail(Failure::NotInstalled, 0, {});
            break;
        case Type::Lost:
            fail(Failure::Lost, frame->value(), {});
            break;
        default:
            break;
        }
    }
    if (m_decoder.isCorrupt() && m_phase != Phase::Idle) {
        qCWarning(lcLine) << "the line helper sent something that is no frame; it is ended";
        fail(Failure::Lost, 0, u"das Hilfsprogramm fernpult-line sandte Unlesbares"_s);
    }
}

void HelperCapiLine::logHelperOutput(QProcess *process, bool ended)
{
    process->setReadChannel(QProcess::StandardError);
    while (process->canReadLine() || (ended && process->bytesAvailable() > 0)) {
        const QByteArray line = process->readLine().trimmed();
        if (!line.isEmpty())
            qCDebug(lcLine).noquote() << "fernpult-line:" << QString::fromLocal8Bit(line);
    }
    process->setReadChannel(QProcess::StandardOutput);
}

void HelperCapiLine::onHelperEnded()
{
    if (m_phase == Phase::Idle)
        return;
    // Frames it wrote before it ended still count.
    onReadyRead();
    if (m_phase == Phase::Idle)
        return;
    QString detail;
    if (m_process && m_process->error() == QProcess::FailedToStart)
        detail = u"das Hilfsprogramm fernpult-line startet nicht: "_s + m_process->errorString();
    else if (m_process && m_process->exitStatus() == QProcess::CrashExit)
        detail = u"das Hilfsprogramm fernpult-line ist abgestürzt"_s;
    else if (m_process)
        detail = u"das Hilfsprogramm fernpult-line hat sich beendet (Status %1)"_s.arg(m_process->exitCode());
    qCWarning(lcLine) << "the line helper ended:" << detail;
    fail(Failure::Lost, 0, detail);
}

void HelperCapiLine::fail(Failure failure, quint16 info, const QString &detail)
{
    m_phase = Phase::Idle;
    dropHelper();
    emit failed(failure, info, detail);
}

void HelperCapiLine::dropHelper()
{
    if (!m_process)
        return;
    QProcess *process = m_process;
    m_process = nullptr;
    process->disconnect(this);
    if (process->state() == QProcess::NotRunning) {
        process->deleteLater();
        return;
    }
    // Reaped by the event loop, not waited for here; asked to end, the helper
    // is gone within two seconds even when the library does not return.
    connect(process, &QProcess::finished, process, &QObject::deleteLater);
    process->terminate();
}

bool HelperCapiLine::release()
{
    const bool registeredBefore = m_phase == Phase::Registered;
    m_phase = Phase::Idle;
    if (!registeredBefore || !m_process) {
        dropHelper();
        return false;
    }
    QProcess *process = m_process;
    process->disconnect(this);
    process->write(LineFrame::encode(Type::Release));
    // The end of the program waits here, so a stuck line gets a fixed time
    // and no more.
    const QDeadlineTimer deadline(ReleaseWaitMs);
    bool released = false;
    bool confirmed = false;
    while (!confirmed && !deadline.hasExpired()) {
        if (!process->waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
            break;
        m_decoder.feed(process->readAllStandardOutput());
        while (const std::optional<LineFrame> frame = m_decoder.next()) {
            if (frame->type == Type::Released) {
                confirmed = true;
                released = frame->value() == 0;
            }
        }
        if (m_decoder.isCorrupt())
            break;
    }
    if (confirmed)
        process->waitForFinished(int(qMax<qint64>(1, deadline.remainingTime())));
    end(process, 100);
    m_process = nullptr;
    process->deleteLater();
    return released;
}

void HelperCapiLine::abandon()
{
    m_phase = Phase::Idle;
    dropHelper();
}
