// The loopback and local sockets the tests' servers listen on: a port to give a server, and
// whether it has started to answer.
#pragma once

#include <filesystem>

namespace duv::testing {

// A loopback port nobody listens on at this moment (the kernel's pick), or 0. Another program may
// take it before the server does: the caller tries again then.
int FreeLoopbackPort();
// The same for a UDP port.
int FreeLoopbackUdpPort();
// Whether something accepts connections on the loopback port.
bool LoopbackPortAnswers(int port);
// Whether something accepts connections on the local (Unix) socket.
bool LocalSocketAnswers(const std::filesystem::path& path);

}  // namespace duv::testing
