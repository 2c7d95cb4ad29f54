// SIGTERM, SIGHUP and SIGINT only set a flag; the waits (a key poll, a sleep) notice it and throw
// TerminationRequested, so the program closes the log and restores the terminal on its way out.
#pragma once

namespace duv {

void InstallTerminationHandlers();
// Throws TerminationRequested when a signal has asked the program to end.
void ThrowIfTerminationRequested();
// Ends the process by the signal with its default action, as if it had never been caught.
[[noreturn]] void RaiseWithDefaultAction(int signal);

}  // namespace duv
