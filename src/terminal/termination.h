// Every signal whose default action ends the program is caught here. Those sent from outside
// (SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGALRM, ...) only set a flag; the waits (a key poll,
// a sleep) notice it and throw TerminationRequested, so the program closes the log and restores
// the terminal on its way out. Those of a fault in the program itself (SIGSEGV, SIGABRT, ...)
// cannot wait for that: their handler puts the terminal's modes back with the few calls a handler
// may make, then lets the signal end the program as it would have.
#pragma once

#include <termios.h>

#include <string_view>

namespace duv {

void InstallTerminationHandlers();
// Throws TerminationRequested when a signal has asked the program to end.
void ThrowIfTerminationRequested();
// Ends the process by the signal with its default action, as if it had never been caught.
[[noreturn]] void RaiseWithDefaultAction(int signal);

// What a fault's handler restores while the screen is the program's: the terminal's modes as they
// were, on `fd`, and the bytes that leave the screen and show the cursor. ForgetTerminalModes once
// the terminal is restored.
void KeepTerminalModes(int fd, const termios& modes, std::string_view restore_bytes);
void ForgetTerminalModes();

}  // namespace duv
