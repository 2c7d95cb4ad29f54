// A radio on the network for the end-to-end tests: hamlib's rigctld with its dummy radio on a free
// loopback port of its own, tuned with rigctl, stopped by its pid.
//
//   RigServer rig;                          // started, and answering
//   rig.Tune("F 14074000 M USB 2400");      // rigctl commands
//   WriteFileBytes(config / "duvlog" / "duvlog.conf", rig.Settings());
//   rig.Stop();                             // also done by the destructor
#pragma once

#include <sys/types.h>

#include <string>

namespace duv::e2e {

class RigServer {
 public:
  // Throws std::runtime_error when no rigctld could be started.
  RigServer();
  ~RigServer();
  RigServer(const RigServer&) = delete;
  RigServer& operator=(const RigServer&) = delete;

  int port() const { return port_; }
  pid_t pid() const { return pid_; }
  // "127.0.0.1:PORT"
  std::string Address() const;
  // A settings file that sets the logbook up with this radio (hamlib's network model, 2).
  std::string Settings() const;

  // Runs rigctl with these commands against the server; false when it fails.
  bool Tune(const std::string& commands) const;
  // SIGTERM, then the process reaped; no-op once stopped.
  void Stop();
  // Freezes and thaws the server: frozen, it still takes connections but never answers. Freeze
  // returns once every thread of the server has stopped.
  void Freeze();
  void Thaw();

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace duv::e2e
