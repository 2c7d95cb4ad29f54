// The real WSJT-X, headless, logs a contact and the listener writes it as the logbook would: an X
// server of its own (Xvfb) on a free display, a PulseAudio server of its own with a null sink for
// its sound, a scratch home whose WSJT-X settings send to a multicast group on loopback (TTL 0) and
// accept UDP requests, and the N1MM Logger+ broadcast to a second listener on the same log. A
// Configure request sets the DX call and grid; xdotool presses Log QSO and accepts its dialog. A
// logbook running on the same log shows the new count, and WSJT-X's own log imported afterwards
// adds nothing.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>

#include "logbook_steps.h"
#include "support/local_sockets.h"
#include "support/subprocess.h"
#include "support/test_station.h"
#include "support/wsjtx_datagram.h"
#include "tmux_session.h"

namespace duv::e2e {
namespace {

using testing::RecordBytes;

constexpr const char* kGroup = "239.255.0.1";

bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < until) {
    if (done()) return true;
    std::this_thread::sleep_for(50ms);
  }
  return done();
}

// The test's own member of the group: it hears WSJT-X's heartbeat, and so its address, to which the
// Configure request goes.
class GroupMember {
 public:
  explicit GroupMember(int port) {
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(static_cast<std::uint16_t>(port));
    inet_pton(AF_INET, kGroup, &at.sin_addr);
    bound_ = ::bind(fd_, reinterpret_cast<const sockaddr*>(&at), sizeof at) == 0;
    ip_mreqn join{};
    join.imr_multiaddr = at.sin_addr;
    join.imr_ifindex = static_cast<int>(if_nametoindex("lo"));
    bound_ = bound_ && ::setsockopt(fd_, IPPROTO_IP, IP_ADD_MEMBERSHIP, &join, sizeof join) == 0;
    const timeval wait{0, 200'000};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  }
  ~GroupMember() { ::close(fd_); }
  bool bound() const { return bound_; }

  // The sender of the first heartbeat heard within `limit`, from another port than `not_from`.
  std::optional<sockaddr_in> HeartbeatFrom(std::chrono::milliseconds limit, in_port_t not_from = 0) {
    std::optional<sockaddr_in> from;
    WaitFor(
        [&] {
          char bytes[2048];
          sockaddr_in at{};
          socklen_t size = sizeof at;
          const ssize_t n = ::recvfrom(fd_, bytes, sizeof bytes, 0, reinterpret_cast<sockaddr*>(&at), &size);
          if (n >= 12 && bytes[8] == 0 && bytes[9] == 0 && bytes[10] == 0 && bytes[11] == 0 &&
              at.sin_port != not_from)
            from = at;
          return from.has_value();
        },
        limit);
    return from;
  }
  void SendTo(const sockaddr_in& to, const std::string& bytes) {
    ::sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  }

 private:
  int fd_ = -1;
  bool bound_ = false;
};

// Configure (type 15): the DX call and grid set, everything else left as it is.
std::string ConfigureBytes(const char* call, const char* grid) {
  testing::WsjtxDatagram d(15);
  d.Text("").U32(0xffffffffu).Text("").U8(0).U32(0xffffffffu).U32(0xffffffffu).Text(call).Text(grid).U8(1);
  return d.bytes();
}

struct Pids {
  std::vector<pid_t> started;
  ~Pids() {
    for (auto it = started.rbegin(); it != started.rend(); ++it) testing::Stop(*it);
  }
};

std::string Xdotool(const std::string& display, const std::vector<std::string>& args) {
  std::vector<std::string> argv{"xdotool"};
  argv.insert(argv.end(), args.begin(), args.end());
  return testing::Run(argv, {.env = {{"DISPLAY", display}}, .limit = 10s}).out;
}

// The first window whose name holds `name`, as xdotool gives it, or empty.
std::string WindowNamed(const std::string& display, const std::string& name) {
  const std::string out = Xdotool(display, {"search", "--name", name});
  return out.substr(0, out.find('\n'));
}

TEST(Wsjtx, ALoggedContactReachesTheLogOnceAndTheRunningLogbookCountsIt) {
  TempDir dir;
  const std::filesystem::path home = std::getenv("HOME"), config = std::getenv("XDG_CONFIG_HOME");
  const std::filesystem::path runtime = dir / "run";
  std::filesystem::create_directories(runtime);
  ::chmod(runtime.c_str(), 0700);
  Pids pids;

  // A display nobody has.
  int display_number = 200 + static_cast<int>(getpid() % 500);
  while (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(display_number))) ++display_number;
  const std::string display = ":" + std::to_string(display_number);
  pids.started.push_back(testing::Spawn({"Xvfb", display, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"},
                                        {.output = dir / "xvfb.log"}));
  ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists("/tmp/.X11-unix/X" + display.substr(1)); }, 10s))
      << ReadFileBytes(dir / "xvfb.log");

  const std::string pulse_socket = (runtime / "native").string();
  WriteFileBytes(dir / "server.pa",
                 "load-module module-native-protocol-unix auth-anonymous=1 socket=" + pulse_socket +
                     "\nload-module module-null-sink sink_name=radio\n"
                     "set-default-sink radio\nset-default-source radio.monitor\n");
  pids.started.push_back(
      testing::Spawn({"pulseaudio", "-n", "-F", (dir / "server.pa").string(), "--daemonize=no",
                      "--exit-idle-time=-1", "--use-pid-file=no", "--disable-shm=yes"},
                     {.env = {{"XDG_RUNTIME_DIR", runtime.string()}}, .output = dir / "pa.log"}));
  ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(pulse_socket); }, 10s))
      << ReadFileBytes(dir / "pa.log");

  // The log kept in UTC, with one contact in it; two listeners on it: the group WSJT-X reports to,
  // and the port of its N1MM Logger+ broadcast.
  const int port = testing::FreeLoopbackUdpPort(), n1mm_port = testing::FreeLoopbackUdpPort();
  std::filesystem::create_directories(config / "duvlog");
  WriteFileBytes(config / "duvlog" / "duvlog.conf", "zone = utc\n");
  const std::filesystem::path log = dir / "record.dat";
  WriteFileBytes(log, RecordBytes("W1AW", "FN31", "01-02-2027", "12:00:00", "14.070", "CW"));
  const std::string at = ":" + std::to_string(port);
  pids.started.push_back(testing::Spawn({DUVLOG_ADIF_BINARY, "listen", "--log", log.string(), "--udp", at,
                                         "--multicast", kGroup, "--interface", "lo"},
                                        {.output = dir / "group.out"}));
  pids.started.push_back(testing::Spawn({DUVLOG_ADIF_BINARY, "listen", "--log", log.string(), "--udp",
                                         "127.0.0.1:" + std::to_string(n1mm_port)},
                                        {.output = dir / "n1mm.out"}));
  ASSERT_TRUE(
      WaitFor([&] { return ReadFileBytes(dir / "group.out").find("listening") != std::string::npos; }, 10s))
      << ReadFileBytes(dir / "group.out");
  ASSERT_TRUE(
      WaitFor([&] { return ReadFileBytes(dir / "n1mm.out").find("listening") != std::string::npos; }, 10s))
      << ReadFileBytes(dir / "n1mm.out");
  GroupMember member(port);
  ASSERT_TRUE(member.bound());

  TmuxSession logbook({DUVLOG_BINARY}, dir.path(),
                      {{"HOME", home.string()}, {"XDG_CONFIG_HOME", config.string()}});
  ASSERT_TRUE(logbook.WaitUntil([](const std::string& screen) {
    return screen.find("1  RECORD'S") != std::string::npos;
  })) << logbook.Screen();

  // A name of its own, so that no other WSJT-X on the machine shares its settings, its data folder
  // or the memory it shares with its decoder.
  const std::string rig = "duvlog" + std::to_string(getpid());
  WriteFileBytes(config / ("WSJT-X - " + rig + ".ini"),
                 "[Configuration]\nMyCall=W9XYZ\nMyGrid=EN52\nUDPServer=" + std::string(kGroup) +
                     "\nUDPServerPort=" + std::to_string(port) +
                     "\nUDPInterface=lo\nUDPTTL=0\nAcceptUDPRequests=true\n"
                     "PromptToLog=true\nBroadcastToN1MM=true\nN1MMServer=127.0.0.1\n"
                     "N1MMServerPort=" +
                     std::to_string(n1mm_port) + "\n");
  // WSJT-X started, its DX call and grid set by a Configure request, Log QSO pressed and its dialog
  // accepted: the time it was pressed.
  pid_t wsjtx_pid = -1;
  std::optional<sockaddr_in> wsjtx;
  auto log_qso = [&](const char* call, const char* grid) -> std::time_t {
    wsjtx_pid =
        testing::Spawn({"wsjtx", "--rig-name=" + rig}, {.env = {{"DISPLAY", display},
                                                                {"XDG_RUNTIME_DIR", runtime.string()},
                                                                {"PULSE_SERVER", "unix:" + pulse_socket},
                                                                {"QT_QPA_PLATFORM", "xcb"}},
                                                        .output = dir / "wsjtx.log"});
    pids.started.push_back(wsjtx_pid);
    wsjtx = member.HeartbeatFrom(60s, wsjtx ? wsjtx->sin_port : 0);
    if (!wsjtx) return 0;
    member.SendTo(*wsjtx, ConfigureBytes(call, grid));
    std::string main_window;
    if (!WaitFor([&] { return !(main_window = WindowNamed(display, "by K1JT")).empty(); }, 30s)) return 0;
    std::this_thread::sleep_for(1s);  // the request taken
    const std::time_t pressed = std::time(nullptr);
    std::string dialog;
    if (!WaitFor(
            [&] {
              Xdotool(display, {"windowfocus", "--sync", main_window});
              Xdotool(display, {"key", "--window", main_window, "alt+q"});
              return !(dialog = WindowNamed(display, "Log QSO")).empty();
            },
            20s))
      return 0;
    std::this_thread::sleep_for(500ms);
    Xdotool(display, {"windowfocus", "--sync", dialog});
    Xdotool(display, {"key", "--window", dialog, "Return"});
    return pressed;
  };
  // Asked to close, as a server may ask it, WSJT-X ends its decoder too and leaves.
  auto close_wsjtx = [&] {
    member.SendTo(*wsjtx, testing::WsjtxDatagram(6).bytes());
    if (WaitFor([&] { return testing::HasEnded(wsjtx_pid).has_value(); }, 20s))
      std::erase(pids.started, wsjtx_pid);  // reaped: its number is no longer ours to stop
    else
      ADD_FAILURE() << "WSJT-X did not close when asked";
  };

  const std::time_t pressed = log_qso("K1ABC", "FN42");
  ASSERT_NE(pressed, 0) << ReadFileBytes(dir / "wsjtx.log");

  // The QSO Logged and Logged ADIF messages to the group, the N1MM broadcast to the other: whichever
  // listener comes first logs it, and every other copy is known as logged.
  auto lines = [&] { return ReadFileBytes(dir / "group.out") + ReadFileBytes(dir / "n1mm.out"); };
  auto count = [](const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  };
  ASSERT_TRUE(WaitFor([&] { return count(lines(), " K1ABC 14.0755 MHz FT8 ") == 3; }, 20s))
      << lines() << ReadFileBytes(dir / "wsjtx.log");
  std::this_thread::sleep_for(500ms);  // nothing more comes
  const std::string said = lines();
  EXPECT_EQ(count(said, " K1ABC 14.0755 MHz FT8 "), 3) << said;
  EXPECT_EQ(count(said, "\nLogged from "), 1) << said;
  EXPECT_EQ(count(said, "\nAlready logged from "), 2) << said;
  EXPECT_EQ(count(said, "Already logged from ADIF: K1ABC") + count(said, "Logged from ADIF: K1ABC"), 1)
      << said;
  const std::string records = ReadFileBytes(log);
  ASSERT_GE(records.size(), 2 * kRecordSize) << records;
  const std::string added = records.substr(kRecordSize);
  EXPECT_EQ(added.substr(0, 15), "K1ABC     FN42 ");
  EXPECT_EQ(added.substr(33, 12), "14.0755FT8  ");  // the dial plus the 1500 Hz offset
  // In UTC, as the settings file keeps the log, at the time the button was pressed.
  std::tm utc{};
  gmtime_r(&pressed, &utc);
  char date[16];
  std::strftime(date, sizeof date, "%m-%d-%Y", &utc);
  EXPECT_EQ(added.substr(15, 10), date);
  const int logged_time = std::stoi(added.substr(25, 2)) * 3600 + std::stoi(added.substr(28, 2)) * 60 +
                          std::stoi(added.substr(31, 2));
  EXPECT_LE(std::abs(logged_time - (utc.tm_hour * 3600 + utc.tm_min * 60 + utc.tm_sec)), 30) << added;

  EXPECT_TRUE(logbook.WaitUntil(
      [](const std::string& screen) { return screen.find("2  RECORD'S") != std::string::npos; }, 5s))
      << logbook.Screen();

  close_wsjtx();

  // The listeners outlive it: started again, it logs the next contact as the first.
  ASSERT_NE(log_qso("DL2NWK", "JO62"), 0) << ReadFileBytes(dir / "wsjtx.log");
  ASSERT_TRUE(WaitFor([&] { return count(lines(), " DL2NWK 14.0755 MHz FT8 ") == 3; }, 20s)) << lines();
  EXPECT_EQ(ReadFileBytes(log).substr(2 * kRecordSize, 15), "DL2NWK    JO62 ");
  EXPECT_TRUE(logbook.WaitUntil(
      [](const std::string& screen) { return screen.find("3  RECORD'S") != std::string::npos; }, 5s))
      << logbook.Screen();
  close_wsjtx();

  // WSJT-X's own log brought in afterwards adds nothing.
  const testing::Finished import = testing::Run(
      {DUVLOG_ADIF_BINARY, "import",
       (std::filesystem::path(std::getenv("XDG_DATA_HOME")) / ("WSJT-X - " + rig) / "wsjtx_log.adi").string(),
       "--log", log.string()},
      {.limit = 30s});
  EXPECT_EQ(import.status, 0) << import.err;
  EXPECT_NE(import.out.find("Added 0 contacts; the log now holds 3 records."), std::string::npos)
      << import.out;
}

}  // namespace
}  // namespace duv::e2e
