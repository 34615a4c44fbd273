// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/callerid/capi/line_frame_decoder.h"
#include "core/platform/capi_line.h"

#include <QPointer>
#include <QProcess>
#include <QString>
#include <QStringList>

// The line through the program's line helper (fernpult-line beside the
// executable): one helper process per registration, frames over its stdin
// and stdout. Everything the helper says arrives as signals from the event
// loop; only release() waits, and never longer than ReleaseWaitMs. A helper
// that dies, or says something that is no frame, is a lost line. What the
// helper and the library print is diagnostics: it goes to the line's log
// category, when that is asked for, and nowhere else.
class HelperCapiLine final : public CapiLine
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HelperCapiLine)

public:
    // Where libcapi20 finds a line: a REMOTE line in one of the configuration
    // files, or a CAPI device.
    struct SetupPlaces
    {
        QStringList configFiles;
        QStringList devices;
    };

    explicit HelperCapiLine(QObject *parent = nullptr);
    explicit HelperCapiLine(const QString &helperPath, QObject *parent = nullptr);
    HelperCapiLine(const QString &helperPath, const SetupPlaces &places, QObject *parent = nullptr);
    ~HelperCapiLine() override;

    void open(quint16 maxLogicalConnection, quint16 maxBDataBlocks, quint16 maxBDataLen) override;
    void put(const QByteArray &message) override;
    bool release() override;
    void abandon() override;

    // The helper of this program: beside the executable.
    static QString defaultHelperPath();
    // The running helper's process id, 0 when none runs.
    qint64 helperProcessId() const;

    // The places of this machine, for the user running the program.
    static SetupPlaces machineSetupPlaces();
    // True when one of the places offers a line to the library.
    static bool lineIsSetUp(const SetupPlaces &places);

private:
    // Asks the helper to end and waits graceMs for it, then kills it.
    static void end(QProcess *process, int graceMs);
    // Hands the helper's complete lines of output to the log; once it has
    // ended, the rest as well.
    static void logHelperOutput(QProcess *process, bool ended);
    enum class Phase { Idle, Registering, Registered };

    void onReadyRead();
    void onHelperEnded();
    void fail(Failure failure, quint16 info, const QString &detail);
    void dropHelper();

    QString m_helperPath;
    SetupPlaces m_setupPlaces;
    QPointer<QProcess> m_process;
    LineFrameDecoder m_decoder;
    Phase m_phase = Phase::Idle;
};
