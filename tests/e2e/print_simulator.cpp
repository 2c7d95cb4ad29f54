#include "print_simulator.h"

#include <unistd.h>

#include <thread>

#include "support/local_sockets.h"

namespace duv::e2e {
namespace {

namespace fs = std::filesystem;
using Steady = std::chrono::steady_clock;

constexpr const char* kSimulator = "/usr/sbin/ippeveprinter";
constexpr const char* kBus = "/usr/bin/dbus-daemon";
constexpr int kPortTries = 5;

std::string Joined(const std::vector<std::string>& words) {
  std::string text;
  for (const auto& w : words) text += (text.empty() ? "" : ",") + w;
  return text;
}

}  // namespace

PrintSimulator::PrintSimulator(std::vector<std::string> formats, Printing printing)
    : spool_(dir_.path() / "spool") {
  fs::create_directories(spool_);
  fs::create_directories(dir_.path() / "home");
  for (const char* program : {kSimulator, kBus})
    if (::access(program, X_OK) != 0)
      throw PrintServerError(std::string(program) +
                             " is missing: install cups-ipp-utils and dbus-daemon "
                             "(scripts/setup.sh)");
  StartBus();
  const std::string print_command = PrintCommand(printing);
  std::string why;
  for (int attempt = 0; attempt < kPortTries; ++attempt)
    if (StartPrinter(formats, print_command, why)) return;
  Stop();
  throw PrintServerError("the printer simulator did not start: " + why);
}

PrintSimulator::~PrintSimulator() { Stop(); }

// The simulator will not start without a message bus to look for the network announcer on; a
// private bus answers, with no announcer on it, and announcing is switched off anyway.
void PrintSimulator::StartBus() {
  const fs::path socket = dir_.path() / "bus";
  bus_pid_ =
      StartDaemon({kBus, "--session", "--nofork", "--nopidfile", "--address=unix:path=" + socket.string()},
                  {}, dir_.path() / "bus.log");
  if (bus_pid_ < 0) throw PrintServerError("cannot fork for the message bus");
  const auto deadline = Steady::now() + kDefaultWait;
  while (!testing::LocalSocketAnswers(socket)) {
    if (HasEnded(bus_pid_) || Steady::now() >= deadline) {
      bus_pid_ = -1;
      Stop();
      throw PrintServerError("the private message bus did not start: " +
                             ReadFileBytes(dir_.path() / "bus.log"));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// The program the printer runs on each document, its file as the argument: its "STATE: +reason"
// lines on standard error become the printer's state, and its failure fails the document.
std::string PrintSimulator::PrintCommand(const Printing& printing) const {
  if (printing.fault_reasons.empty() && !printing.holds) return "/bin/true";
  const fs::path script = dir_.path() / "print-command";
  const std::string release = (dir_.path() / "release").string();
  std::string text = "#!/bin/sh\n";
  const std::string wait =
      "i=0\nwhile [ ! -e '" + release + "' ] && [ $i -lt 600 ]; do sleep 0.1; i=$((i+1)); done\n";
  if (printing.holds) text += wait;
  // A printer out of paper or jammed keeps the job and reports why until someone mends it; failing
  // the document at once would let the service finish the job before the reason is read.
  if (!printing.fault_reasons.empty())
    text += "echo 'STATE: +" + printing.fault_reasons + "' >&2\n" + wait + "exit 1\n";
  WriteFileBytes(script, text);
  fs::permissions(script, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
  return script.string();
}

bool PrintSimulator::StartPrinter(const std::vector<std::string>& formats, const std::string& print_command,
                                  std::string& why) {
  const int port = testing::FreeLoopbackPort();
  if (port == 0) {
    why = "no free loopback port";
    return false;
  }
  // "localhost" keeps it on the loopback addresses; "-r off" announces nothing; "-k" keeps each
  // document it receives in the spool folder.
  printer_pid_ =
      StartDaemon({kSimulator, "-r", "off", "-n", "localhost", "-p", std::to_string(port), "-d",
                   spool_.string(), "-k", "-c", print_command, "-f", Joined(formats), "duvlog-test"},
                  {{"DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + (dir_.path() / "bus").string()},
                   {"HOME", (dir_.path() / "home").string()}},
                  dir_.path() / "printer.log");
  if (printer_pid_ < 0) {
    why = "cannot fork for the printer simulator";
    return false;
  }
  const auto deadline = Steady::now() + kDefaultWait;
  for (;;) {
    if (HasEnded(printer_pid_)) {
      printer_pid_ = -1;
      why = "it ended at once on port " + std::to_string(port) + ", saying:\n" + Log();
      return false;
    }
    if (testing::LoopbackPortAnswers(port)) break;
    if (Steady::now() >= deadline) {
      StopDaemon(printer_pid_);
      printer_pid_ = -1;
      why = "it did not answer on port " + std::to_string(port) + ":\n" + Log();
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  uri_ = "ipp://localhost:" + std::to_string(port) + "/ipp/print";
  return true;
}

void PrintSimulator::Release() { WriteFileBytes(dir_.path() / "release", ""); }

void PrintSimulator::Stop() {
  Release();  // a held document ends, and its command with it
  StopDaemon(printer_pid_);
  printer_pid_ = -1;
  StopDaemon(bus_pid_);
  bus_pid_ = -1;
}

std::vector<fs::path> PrintSimulator::Documents() const {
  std::vector<fs::path> files;
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(spool_, ignored))
    if (entry.is_regular_file()) files.push_back(entry.path());
  return files;
}

std::optional<fs::path> PrintSimulator::WaitForDocument(int n, const std::string& extension,
                                                        std::chrono::milliseconds timeout) const {
  const std::string prefix = std::to_string(n) + "-";
  const auto deadline = Steady::now() + timeout;
  std::optional<fs::path> seen;
  std::uintmax_t seen_size = 0;
  for (;;) {
    for (const fs::path& file : Documents()) {
      std::string name = file.filename().string();
      if (!name.starts_with(prefix) || file.extension() != extension) continue;
      std::error_code ignored;
      std::uintmax_t size = fs::file_size(file, ignored);
      // Complete once it has stopped growing.
      if (seen == file && size == seen_size && size > 0) return file;
      seen = file;
      seen_size = size;
    }
    if (Steady::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

std::string PrintSimulator::Log() const { return ReadFileBytes(dir_.path() / "printer.log"); }

}  // namespace duv::e2e
