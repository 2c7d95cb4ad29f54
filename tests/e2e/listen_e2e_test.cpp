// duvlog-adif listen as the operator runs it: a real process on a loopback port, ended by each
// termination signal, refusing a port another program has, joining a multicast group on loopback
// as WSJT-X sends to one (TTL 0), and WSJT-X's own udp_daemon reading the tests' datagrams.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include "support/local_sockets.h"
#include "support/scratch_dir.h"
#include "support/subprocess.h"
#include "support/test_station.h"
#include "support/wsjtx_datagram.h"

namespace duv::e2e {
namespace {

using namespace std::chrono_literals;
using testing::QsoFields;
using testing::QsoLoggedBytes;
using testing::ReadFileBytes;
using testing::RecordBytes;

// Sends `bytes` as one datagram to `group_or_host`:`port`; a multicast group is sent to through
// the loopback interface with a TTL of 0, as WSJT-X sends to one.
void Send(const std::string& bytes, int port, const char* to = "127.0.0.1") {
  const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  // A fatal failure here returns only from Send, not from the calling test, which carries on and
  // fails later where it waits for the listener's output.
  ASSERT_GE(fd, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_port = htons(static_cast<std::uint16_t>(port));
  inet_pton(AF_INET, to, &at.sin_addr);
  // IN_MULTICAST expects host byte order, while sin_addr holds network order, hence the ntohl.
  if (IN_MULTICAST(ntohl(at.sin_addr.s_addr))) {
    // TTL 0 keeps the datagram on this host, so a test run puts nothing on the network.
    const unsigned char ttl = 0;
    ::setsockopt(fd, IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof ttl);
    // The sending interface is chosen by its address. It has to be the one the listeners join the
    // group on, which is "lo" in the multicast test.
    in_addr loopback{};
    inet_pton(AF_INET, "127.0.0.1", &loopback);
    ::setsockopt(fd, IPPROTO_IP, IP_MULTICAST_IF, &loopback, sizeof loopback);
  }
  EXPECT_EQ(::sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&at), sizeof at),
            static_cast<ssize_t>(bytes.size()));
  ::close(fd);
}

// Polls `done` every 20 ms until it holds or `limit` has passed. `done` runs many times and may
// have effects of its own, as in the daemon test, where each call sends the datagrams again.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < until) {
    if (done()) return true;
    std::this_thread::sleep_for(20ms);
  }
  // One last check after the deadline, so a condition that came true during the final sleep still
  // counts.
  return done();
}

// One listener process with its own directory, log and captured output. The destructor stops the
// process before the members go, so `dir` outlives it even when a failed ASSERT leaves the test
// early.
struct Listener {
  Listener(const std::vector<std::string>& options, const std::string& log_bytes = "") {
    // The log is written before the process starts, so its records are there from the outset. With
    // empty `log_bytes` no file is made and the first contact becomes record 1.
    if (!log_bytes.empty()) testing::WriteFileBytes(log, log_bytes);
    std::vector<std::string> argv{DUVLOG_ADIF_BINARY, "listen", "--log", log.string(), "--zone", "utc"};
    argv.insert(argv.end(), options.begin(), options.end());
    pid = testing::Spawn(argv, {.output = output});
  }
  ~Listener() {
    if (pid > 0) testing::Stop(pid);
  }
  std::string Output() const { return ReadFileBytes(output); }
  // Searches the whole output from its start on each poll, so text printed before the call is
  // found as well.
  bool Says(const std::string& text) const {
    return WaitFor([&] { return Output().find(text) != std::string::npos; });
  }
  // The exit status after `signal`.
  int EndWith(int signal) {
    ::kill(pid, signal);
    const int status = testing::Reap(pid, std::chrono::steady_clock::now() + 10s);
    // A reaped pid may be given to another process, so it is cleared to keep the destructor from
    // stopping a stranger.
    pid = -1;
    return status;
  }

  // `dir` must stay declared before `log` and `output`, whose initializers use it.
  testing::TempDir dir;
  std::filesystem::path log = dir / "record.dat";
  std::filesystem::path output = dir / "listen.out";
  pid_t pid = -1;
};

// Each number in a tag is the length of the value after it (K1ABC is 5, 14.075500 is 9), so
// changing a value means changing its length too. The contact is the one QsoLoggedBytes({})
// announces.
constexpr const char* kAdifRecord =
    "<call:5>K1ABC <gridsquare:4>FN42 <mode:3>FT8 <qso_date:8>20270103 <time_on:6>183015 <band:3>20m "
    "<freq:9>14.075500 <station_callsign:5>W9XYZ <eor>";

TEST(ListenTool, EachAnnouncementLoggedOnceAndEachSignalEndsItCleanly) {
  const std::pair<int, const char*> signals[] = {
      {SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}, {SIGHUP, "SIGHUP"}};
  for (const auto& [signal, name] : signals) {
    SCOPED_TRACE(name);
    const int port = testing::FreeLoopbackUdpPort();
    Listener l({"--udp", "127.0.0.1:" + std::to_string(port)},
               RecordBytes("W1AW", "", "01-03-2027", "12:00:00"));
    // A datagram sent before the socket is bound would be lost, so nothing is sent until the
    // listener reports its address.
    ASSERT_TRUE(l.Says("listening on UDP 127.0.0.1:" + std::to_string(port))) << l.Output();
    testing::WsjtxDatagram adif(12);
    adif.Text(kAdifRecord);
    for (const std::string& d :
         {QsoLoggedBytes({}), adif.bytes(), std::string(kAdifRecord), QsoLoggedBytes({})})
      Send(d, port);
    // Three minutes is 180000 ms, which moves 18:30:15 to 18:33:15 and makes a separate contact.
    // The log starts with one record and the four announcements above add one, so this is record
    // 3.
    QsoFields later;
    later.on_ms += 3 * 60 * 1000;
    Send(QsoLoggedBytes(later), port);
    ASSERT_TRUE(l.Says("18:33:15 as record 3")) << l.Output();
    EXPECT_EQ(l.EndWith(signal), 0) << l.Output();
    // Read after the process has ended, so its closing line is in the file. The count of 2 leaves
    // out the record that was already in the log.
    const std::string out = l.Output();
    EXPECT_NE(out.find(std::string("stopped by ") + name + "; 2 contacts logged"), std::string::npos) << out;
    EXPECT_EQ(ReadFileBytes(l.log),
              RecordBytes("W1AW", "", "01-03-2027", "12:00:00") +
                  RecordBytes("K1ABC", "FN42", "01-03-2027", "18:30:15", "14.0755", "FT8") +
                  RecordBytes("K1ABC", "FN42", "01-03-2027", "18:33:15", "14.0755", "FT8"));
  }
}

TEST(ListenTool, APortAnotherProgramHasIsNamedWithTheMulticastWayOut) {
  const int port = testing::FreeLoopbackUdpPort();
  const int held = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_port = htons(static_cast<std::uint16_t>(port));
  at.sin_addr.s_addr = htonl(INADDR_ANY);
  // Even a program that asked to share the port keeps the listener out.
  const int on = 1;
  ::setsockopt(held, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  ASSERT_EQ(::bind(held, reinterpret_cast<const sockaddr*>(&at), sizeof at), 0);
  testing::TempDir dir;
  // A refused listener exits by itself, and the limit bounds the wait if it keeps running instead.
  const testing::Finished run =
      testing::Run({DUVLOG_ADIF_BINARY, "listen", "--log", (dir / "record.dat").string(), "--udp",
                    "127.0.0.1:" + std::to_string(port)},
                   {.limit = 10s});
  ::close(held);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("UDP port " + std::to_string(port) + " (127.0.0.1:" + std::to_string(port) +
                         ") is in use by another program"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("duvlog-adif listen --multicast 239.255.0.1"), std::string::npos) << run.err;
  // The refusal must come before the log is created.
  EXPECT_FALSE(std::filesystem::exists(dir / "record.dat"));
}

TEST(ListenTool, TwoListenersShareAMulticastGroupAndEachCopyIsLoggedOnce) {
  const int port = testing::FreeLoopbackUdpPort();
  const std::vector<std::string> options{
      "--udp", ":" + std::to_string(port), "--multicast", "239.255.0.1", "--interface", "lo"};
  // Both must have joined before anything is sent, because the group's datagrams reach only
  // sockets that are already members. Each has its own log, so the contact is record 1 in both.
  Listener first(options), second(options);
  ASSERT_TRUE(first.Says("listening on UDP group 239.255.0.1:" + std::to_string(port))) << first.Output();
  ASSERT_TRUE(second.Says("listening on UDP group 239.255.0.1:")) << second.Output();
  // One copy for each interface WSJT-X sends on.
  Send(QsoLoggedBytes({}), port, "239.255.0.1");
  Send(QsoLoggedBytes({}), port, "239.255.0.1");
  for (Listener* l : {&first, &second}) {
    ASSERT_TRUE(l->Says("is record 1")) << l->Output();
    EXPECT_EQ(ReadFileBytes(l->log),
              RecordBytes("K1ABC", "FN42", "01-03-2027", "18:30:15", "14.0755", "FT8"));
    EXPECT_EQ(l->EndWith(SIGTERM), 0);
  }
}

TEST(ListenTool, WsjtxsOwnServerReadsTheTestsDatagramsAsTheListenerDoes) {
  const int port = testing::FreeLoopbackUdpPort();
  testing::TempDir dir;
  // The offscreen platform lets the Qt program run without a display.
  const pid_t daemon =
      testing::Spawn({"udp_daemon", "--port", std::to_string(port)},
                     {.env = {{"QT_QPA_PLATFORM", "offscreen"}}, .output = dir / "daemon.out"});
  ASSERT_GT(daemon, 0);
  QsoFields jtdx;
  jtdx.jtdx = true;
  jtdx.call = "DL2NWK";
  // 7 h 5 min is 25500 s, so this is 25500500 ms, which the daemon prints as 07:05:00.500.
  jtdx.on_ms = (7 * 3600 + 5 * 60) * 1000 + 500;
  // The daemon needs a moment to bind; the datagram is sent again until it has read one.
  const bool read = WaitFor([&] {
    Send(QsoLoggedBytes({}), port);
    Send(QsoLoggedBytes(jtdx), port);
    const std::string out = ReadFileBytes(dir / "daemon.out");
    return out.find("dx_call: \"DL2NWK\"") != std::string::npos &&
           out.find("dx_call: \"K1ABC\"") != std::string::npos;
  });
  // Stopped before the assertions, since no destructor does it and a failed ASSERT would leave the
  // daemon running.
  testing::Stop(daemon);
  const std::string out = ReadFileBytes(dir / "daemon.out");
  ASSERT_TRUE(read) << out;
  // The daemon shows milliseconds and hertz: 18:30:15.999 and 14075500 here are 18:30:15 and
  // 14.0755 in the listener's records, with the fraction dropped, not rounded up.
  EXPECT_NE(
      out.find("time_on: QDateTime(2027-01-03 18:30:15.999 UTC Qt::UTC) time_off: QDateTime(2027-01-03 "
               "18:31:15.999 UTC Qt::UTC) dx_call: \"K1ABC\" grid: \"FN42\" freq: 14075500 mode: \"FT8\""),
      std::string::npos)
      << out;
  EXPECT_NE(out.find("my_call: \"W9XYZ\" my_grid: \"EN52\""), std::string::npos) << out;
  EXPECT_NE(out.find("time_on: QDateTime(2027-01-03 07:05:00.500 UTC Qt::UTC)"), std::string::npos) << out;
}

}  // namespace
}  // namespace duv::e2e
