// SPDX-License-Identifier: GPL-3.0-or-later
// fernpult-line: the program's line helper. The only code that loads
// libcapi20; the program starts it beside itself and talks to it in frames
// over stdin and stdout (see LineFrame). A crash of the library ends only
// this process.

#include "app/line_helper/capi_library.h"
#include "app/line_helper/line_helper.h"

#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

int endOfInput = -1;

// libcapi20 guards its machine-wide table with a semaphore that a process
// killed inside the library leaves taken, and every program on the machine
// that uses CAPI then waits for it for ever. So a helper told to end ends
// between two library calls: its input reads as ended, which releases the
// line and returns, and only a helper stuck for two seconds more is ended
// by the alarm.
extern "C" void endBetweenLibraryCalls(int)
{
    ::dup2(endOfInput, STDIN_FILENO);
    ::alarm(2);
}

} // namespace

int main()
{
    // A helper stuck in the library's registration never reads its input
    // again: it must not outlive a program that ended without ending it.
    const pid_t program = ::getppid();
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != program)
        return 0;
    // Descriptors the program left open (its sockets, its files) are none of
    // the helper's business.
    ::close_range(3, ~0U, 0);
    endOfInput = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (endOfInput < 0)
        return 1;
    // Without SA_RESTART a wait inside the library returns at the signal.
    struct sigaction ending = {};
    ending.sa_handler = endBetweenLibraryCalls;
    ::sigemptyset(&ending.sa_mask);
    ::sigaction(SIGTERM, &ending, nullptr);
    // The frames get a descriptor of their own, and whatever the library
    // prints on stdout lands on stderr instead of in the middle of a frame.
    const int output = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (output < 0 || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0)
        return 1;
    // A program that went away shows as a failed write, not as a signal.
    std::signal(SIGPIPE, SIG_IGN);

    CapiLibrary library;
    LineHelper helper(STDIN_FILENO, output, library);
    return helper.run();
}
