// duvlog-adif listen: the socket bound first (a port another program has is told at once), the log
// indexed, then each datagram taken as it comes until a termination signal. The signals are held
// back except while waiting for a datagram, so one that comes while a contact is written ends the
// program after the write, never in the middle of it.
#include <signal.h>

#include <ostream>

#include "core/fatal_error.h"
#include "core/termination.h"
#include "duvlog_adif/adif_command.h"
#include "duvlog_adif/contact_listener.h"
#include "duvlog_adif/udp_receiver.h"

namespace duv {
namespace {

// While a contact waits for the log, it is tried again this often.
constexpr int kRetryMs = 1000;
// The most datagrams read before what they bring is written.
constexpr int kLargestBatch = 1000;

class HeldSignals {
 public:
  HeldSignals() {
    sigset_t held;
    sigemptyset(&held);
    for (const int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&held, s);
    sigprocmask(SIG_BLOCK, &held, &before_);
  }
  ~HeldSignals() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;
  const sigset_t& before() const { return before_; }

 private:
  sigset_t before_{};
};

}  // namespace

int ListenCommand(const CommandLine& command, std::ostream& out, std::ostream& err, FileApi& files) {
  const CaughtSignals signals;
  const HeldSignals held;
  const auto address = ParseUdpAddress(command.udp);
  if (!address)
    throw FatalError(Failure::BadArguments, "",
                     "--udp '" + command.udp + "' is not HOST:PORT (an IPv4 address, a port of 1 to 65535)");
  UdpReceiver socket(*address, command.multicast, command.interfaces);
  ListenedLog log(command.log, files, command.log_on_fuse);
  ContactListener listener(log, command.zone, out);

  err << "duvlog-adif: listening on UDP "
      << (command.multicast.empty() ? address->host : "group " + command.multicast) << ":" << address->port
      << " for WSJT-X, JTDX and ADIF; logging to " << command.log << " ("
      << (command.zone == Zone::Utc ? "UTC" : "local time") << ", " << log.known() << " records)\n"
      << std::flush;
  std::string datagram;
  while (signals.caught() == 0) {
    auto wait = socket.Receive(datagram, listener.waiting() ? kRetryMs : -1, held.before());
    // Those that came together are written together.
    for (int n = 0; wait == UdpReceiver::Wait::kDatagram && n < kLargestBatch; ++n) {
      listener.Queue(datagram);
      wait = socket.Receive(datagram, 0, held.before());
    }
    listener.Flush();
  }
  err << "duvlog-adif: stopped by " << CaughtSignals::Name(signals.caught()) << "; " << listener.logged()
      << (listener.logged() == 1 ? " contact" : " contacts") << " logged\n";
  if (listener.waiting()) {
    err << "duvlog-adif: contacts still waiting for the log were not written; they are named above\n";
    return exit_status::kFailed;
  }
  return exit_status::kDone;
}

}  // namespace duv
