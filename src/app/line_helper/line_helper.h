// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/callerid/capi/line_frame_decoder.h"

#include <QByteArray>

class CapiLibrary;

// The line helper's work: one registration from the program's Register
// frame to its end. Reads frames from the program on input, writes frames
// to it on output, and blocks only on the two together, so that a message
// from the line goes out the moment the library has it whole.
//
// The registration ends with the program's Release, with the end of its
// input, or when the library shows the registration dead (any answer but
// "queue empty" while waiting or fetching); the helper then releases and
// returns, and the program starts a new helper for the next registration.
class LineHelper final
{
public:
    LineHelper(int input, int output, CapiLibrary &library);

    // The process's exit status: 0 after an orderly end, 2 after input that
    // was no frame stream.
    int run();

private:
    enum class Step { Go, Done, Broken };

    bool readRegister(quint16 &maxLogicalConnection, quint16 &maxBDataBlocks, quint16 &maxBDataLen);
    Step readInput();
    Step takeMessages(int &taken);
    void lost(unsigned info, const char *where);
    bool send(const QByteArray &frame);

    int m_input;
    int m_output;
    CapiLibrary &m_library;
    LineFrameDecoder m_decoder;
    quint16 m_applId = 0;
    bool m_outputGone = false;
};
