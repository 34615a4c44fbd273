#include "adapters/helper_capi_line.h"

#include "core/logging/log_categories.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

using Type = LineFrame::Type;
using namespace Qt::StringLiterals;

HelperCapiLine::HelperCapiLine(QObject *parent) : HelperCapiLine(defaultHelperPath(), parent)
{}

HelperCapiLine::HelperCapiLine(const QString &helperPath, QObject *parent) : CapiLine(parent), m_helperPath(helperPath)
{}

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
    // The library's own diagnostics go where the program's go.
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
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
