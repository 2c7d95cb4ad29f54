/*
 * Runs a private cupsd for the end-to-end tests and asks it what became of their jobs.
 * Construction lays out a directory tree with two configuration files, then starts the daemon and
 * polls its socket until it answers, throwing PrintServerError if it does not. Queues are made by
 * running lpadmin through Admin, which points the command at this daemon with ClientEnvironment.
 * Results come back by two routes: files in jobs/ for the capture queue, and IPP queries over the
 * socket for job states and attributes. pid_ ties Start, Stop, Freeze and Thaw together, with -1
 * meaning that no daemon is held.
 */
#include "listing_print_server.h"

#include <cups/cups.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <thread>

#include "support/local_sockets.h"
#include "support/scratch_dir.h"
#include "support/subprocess.h"

namespace duv::e2e {
namespace {

namespace fs = std::filesystem;
using Steady = std::chrono::steady_clock;

constexpr const char* kSystemServerBin = "/usr/lib/cups";
constexpr const char* kCupsd = "/usr/sbin/cupsd";

}  // namespace

int StartDaemon(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                const fs::path& log) {
  return testing::Spawn(argv, {.env = env, .output = log, .new_session = true});
}

std::optional<int> HasEnded(int pid) { return testing::HasEnded(pid); }

void StopDaemon(int pid, std::chrono::milliseconds patience) { testing::Stop(pid, patience); }

// `output` is filled before the outcome is looked at, so a command killed at the limit still hands
// back what it had said. Standard error is mixed into it.
int RunCommand(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
               std::string& output, std::chrono::milliseconds limit) {
  const testing::Finished ran = testing::Run(argv, {.env = env, .limit = limit, .error_into_output = true});
  output = ran.out;
  return ran.timed_out ? -1 : ran.status;
}

// socket_ and jobs_ are built from dir_, so dir_ must stay declared before them in the class. The
// configuration comes before Start because cupsd reads it as it starts. If Start throws, the
// destructor does not run, so Start has to leave no daemon behind on its own.
PrintServer::PrintServer() : socket_(dir_.path() / "cups.sock"), jobs_(dir_.path() / "jobs") {
  WriteConfiguration();
  Start();
}

// The body runs before the members are destroyed, so the daemon is stopped while its directory is
// still there.
PrintServer::~PrintServer() { Stop(); }

void PrintServer::WriteConfiguration() {
  const fs::path& d = dir_.path();
  // Mode 755: the unprivileged filters have to pass through this directory to reach tmp/ below it.
  fs::permissions(d, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                         fs::perms::others_read | fs::perms::others_exec);
  for (const char* sub :
       {"root", "bin", "bin/backend", "cache", "state", "spool", "tmp", "log", "jobs", "home", "client"})
    fs::create_directories(d / sub);
  // Filters run as an unprivileged user and keep their scratch files here.
  fs::permissions(d / "tmp", fs::perms::all | fs::perms::sticky_bit);

  // The service's programs are the system's own, beside one backend of ours.
  std::error_code missing;
  // With the error code given, a folder that cannot be opened yields an empty loop instead of an
  // exception, and the check after the loop reports it. "backend" is left out because bin/backend
  // already exists as a real directory: a link of that name would fail, and the queues here need
  // just the two backends put there below.
  for (const auto& entry : fs::directory_iterator(kSystemServerBin, missing))
    if (entry.path().filename() != "backend")
      fs::create_symlink(entry.path(), d / "bin" / entry.path().filename());
  if (missing)
    throw PrintServerError(std::string("no print service programs in ") + kSystemServerBin +
                           ": install Debian's cups (scripts/setup.sh)");
  const fs::path backend = d / "bin/backend/capture";
  fs::copy_file(fs::path(DUVLOG_E2E_FIXTURES) / "capture_backend", backend);
  // Owned by root and private to it, a backend runs as root and may write into jobs/.
  fs::permissions(backend, fs::perms::owner_all);
  // The system's own backend for network printers, for the queues that lead to printers.
  fs::create_symlink(fs::path(kSystemServerBin) / "backend/ipp", d / "bin/backend/ipp");

  // Anonymous clients may do everything under this policy: with no authentication asked for and
  // "deny,allow" letting through whatever is not denied, lpadmin and cancel run without a password
  // prompt. The socket is the one address listened on.
  testing::WriteFileBytes(d / "root/cupsd.conf", "Listen " + socket_.string() +
                                                     "\n"
                                                     "WebInterface No\n"
                                                     "Browsing No\n"
                                                     "BrowseLocalProtocols none\n"
                                                     "LogLevel debug\n"
                                                     "DefaultAuthType None\n"
                                                     "<Policy default>\n"
                                                     "  <Limit All>\n"
                                                     "    Order deny,allow\n"
                                                     "  </Limit>\n"
                                                     "</Policy>\n");
  // Every path the daemon writes to is moved under the temporary directory, while DataDir stays
  // the system's. log/error_log must keep its name and place, as JobLog and ErrorLogTail read it
  // there.
  testing::WriteFileBytes(d / "root/cups-files.conf", "ServerRoot " + (d / "root").string() +
                                                          "\n"
                                                          "ServerBin " +
                                                          (d / "bin").string() +
                                                          "\n"
                                                          "DataDir /usr/share/cups\n"
                                                          "CacheDir " +
                                                          (d / "cache").string() +
                                                          "\n"
                                                          "StateDir " +
                                                          (d / "state").string() +
                                                          "\n"
                                                          "RequestRoot " +
                                                          (d / "spool").string() +
                                                          "\n"
                                                          "TempDir " +
                                                          (d / "tmp").string() +
                                                          "\n"
                                                          "ErrorLog " +
                                                          (d / "log/error_log").string() +
                                                          "\n"
                                                          "AccessLog " +
                                                          (d / "log/access_log").string() +
                                                          "\n"
                                                          "PageLog " +
                                                          (d / "log/page_log").string() +
                                                          "\n"
                                                          "SystemGroup root\n");
}

void PrintServer::Start() {
  // Looked at before the fork so that a missing daemon gives a hint on installing it, not just a
  // child that ended early.
  if (::access(kCupsd, X_OK) != 0)
    throw PrintServerError(std::string(kCupsd) + " is missing: install Debian's cups (scripts/setup.sh)");
  const fs::path& d = dir_.path();
  const std::string conf = (d / "root/cupsd.conf").string();
  const std::string files = (d / "root/cups-files.conf").string();
  const std::string out = (d / "log/cupsd.out").string();
  // "-f" keeps cupsd in the foreground. Without it the process started here would fork and exit,
  // and the loop below would take that for a failed start, with pid_ no longer naming the daemon.
  pid_t pid = StartDaemon({kCupsd, "-f", "-c", conf, "-s", files}, {}, out);
  if (pid < 0) throw PrintServerError("cannot fork for cupsd");
  pid_ = pid;
  const auto deadline = Steady::now() + kDefaultWait;
  for (;;) {
    // HasEnded has reaped the process by the time it gives a status, so pid_ is cleared before the
    // throw: the system may hand that number to another process.
    if (const std::optional<int> status = HasEnded(pid_)) {
      pid_ = -1;
      throw PrintServerError("cupsd could not be started (exit status " + std::to_string(*status) +
                             "); it said:\n" + ReadFileBytes(out) + ErrorLogTail());
    }
    if (testing::LocalSocketAnswers(socket_)) return;
    // Checked after the socket, so a daemon that answers at the last moment still counts. Stop is
    // called here because a constructor that throws gets no destructor call, and the daemon would
    // outlive the test.
    if (Steady::now() >= deadline) {
      Stop();
      throw PrintServerError("cupsd did not answer on " + socket_.string() + " within " +
                             std::to_string(kDefaultWait.count()) + " ms\n" + ErrorLogTail());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// Thaws first: a process held by SIGSTOP does not act on SIGTERM until it is continued, so
// stopping a frozen daemon would use up the whole patience and end in SIGKILL.
void PrintServer::Stop() {
  Thaw();
  StopDaemon(pid_);
  pid_ = -1;
}

void PrintServer::Freeze() {
  // The guard matters because kill with pid -1 signals every process the caller may signal, not
  // none.
  if (pid_ > 0) kill(pid_, SIGSTOP);
}

void PrintServer::Thaw() {
  if (pid_ > 0) kill(pid_, SIGCONT);
}

std::map<std::string, std::string> PrintServer::ClientEnvironment() const {
  return {{"CUPS_SERVER", socket_.string()},
          {"HOME", (dir_.path() / "home").string()},
          {"CUPS_SERVERROOT", (dir_.path() / "client").string()}};
}

std::vector<std::unique_ptr<testing::ScopedEnv>> PrintServer::UseInThisProcess() const {
  std::vector<std::unique_ptr<testing::ScopedEnv>> set;
  for (const auto& [name, value] : ClientEnvironment())
    set.push_back(std::make_unique<testing::ScopedEnv>(name, value.c_str()));
  cupsSetServer(nullptr);  // the library keeps the server it found first; look again
  return set;
}

// A command that outlasts RunCommand's default limit fails here too, with status -1, as one run
// against a frozen service may. The message holds the whole command line, its output and the
// recent errors from the daemon's log.
void PrintServer::Admin(const std::vector<std::string>& argv) {
  std::string output;
  int status = RunCommand(argv, ClientEnvironment(), output);
  if (status != 0) {
    std::string command;
    for (const auto& a : argv) command += a + " ";
    throw PrintServerError(command + "failed (" + std::to_string(status) + "): " + output + ErrorLogTail());
  }
}

void PrintServer::AddCaptureQueue(bool make_default) {
  // The scheme of the device URI picks the program in bin/backend, here "capture", and the rest
  // names the folder for the jobs. "-E" has to follow "-p": there it enables the queue and makes
  // it accept jobs, while before it lpadmin reads it as a request for encryption. No "-m" is
  // given, so the queue has no driver and stays raw.
  Admin({"lpadmin", "-p", "capture", "-E", "-v", "capture:" + jobs_.string()});
  if (make_default) Admin({"lpadmin", "-d", "capture"});
}

void PrintServer::AddDriverlessQueue(const std::string& name, const std::string& uri, bool make_default) {
  // Now and then the queue comes out raw, without the driver made from the printer's answers (a
  // printer just started may not answer its attributes yet): then it is made again, a little later.
  const fs::path driver = dir_.path() / "root/ppd" / (name + ".ppd");
  // The PPD file is the sign of success, since lpadmin may exit with 0 and still leave a raw
  // queue. Up to six tries are made, with pauses of 100, 200, 300, 400 and 500 ms between them,
  // 1.5 s in all. A try where lpadmin itself fails is not repeated: Admin throws.
  for (int attempt = 0; attempt < 6 && !fs::exists(driver); ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100 * attempt));
    Admin({"lpadmin", "-p", name, "-E", "-v", uri, "-m", "everywhere"});
  }
  if (!fs::exists(driver))
    throw PrintServerError("lpadmin -m everywhere made no driver for " + uri + ErrorLogTail());
  if (make_default) Admin({"lpadmin", "-d", name});
}

void PrintServer::AddForwardingQueue(const std::string& name, const std::string& uri, bool make_default) {
  Admin({"lpadmin", "-p", name, "-E", "-v", uri});
  if (make_default) Admin({"lpadmin", "-d", name});
}

// Looks for the file before the clock, so even a zero timeout checks once. The file is read as
// soon as its name appears, so getting whole jobs depends on the backend giving it that name only
// when it is complete.
std::optional<std::string> PrintServer::WaitForJob(int job_id, std::chrono::milliseconds timeout) const {
  const fs::path file = jobs_ / ("job-" + std::to_string(job_id) + ".prn");
  const auto deadline = Steady::now() + timeout;
  for (;;) {
    if (fs::exists(file)) return ReadFileBytes(file);
    if (Steady::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// The ids come in directory order, which is unspecified, so sort them before comparing more than
// one. A folder that cannot be opened gives an empty list.
std::vector<int> PrintServer::ReceivedJobs() const {
  std::vector<int> ids;
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(jobs_, ignored)) {
    std::string name = entry.path().filename().string();
    // stoi stops at the first character that is no digit: "job-12.prn" becomes "12.prn" and then
    // 12. A name without digits after "job-" would make it throw.
    if (name.starts_with("job-") && name.ends_with(".prn")) ids.push_back(std::stoi(name.substr(4)));
  }
  return ids;
}

// Opens a connection of its own for each call. The 5000 ms bound connecting, not the wait for an
// answer, so a frozen daemon that still accepts connections can hold the call longer.
std::optional<int> PrintServer::JobState(int job_id) const {
  http_t* http =
      httpConnect2(socket_.c_str(), 0, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_NEVER, 1, 5000, nullptr);
  if (http == nullptr) return std::nullopt;
  char uri[HTTP_MAX_URI];
  // This URI just names the job inside the request. The connection is the unix socket opened
  // above, so nothing goes to port 631.
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 631, "/jobs/%d",
                   job_id);
  ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "job-state");
  // cupsDoRequest frees the request, so only the response is deleted here. With no response at
  // all, the lookup finds nothing and the result stays empty.
  ipp_t* response = cupsDoRequest(http, request, "/");
  std::optional<int> state;
  if (ipp_attribute_t* attr = ippFindAttribute(response, "job-state", IPP_TAG_ENUM))
    state = ippGetInteger(attr, 0);
  ippDelete(response);
  httpClose(http);
  return state;
}

// Makes the same exchange as JobState but asks for all attributes and, with IPP_TAG_ZERO, accepts
// a value of whatever type. Text beyond 1023 bytes is cut to fit the buffer.
std::optional<std::string> PrintServer::JobAttribute(int job_id, const std::string& name) const {
  http_t* http =
      httpConnect2(socket_.c_str(), 0, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_NEVER, 1, 5000, nullptr);
  if (http == nullptr) return std::nullopt;
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 631, "/jobs/%d",
                   job_id);
  ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "all");
  ipp_t* response = cupsDoRequest(http, request, "/");
  std::optional<std::string> value;
  if (ipp_attribute_t* attr = ippFindAttribute(response, name.c_str(), IPP_TAG_ZERO)) {
    char text[1024];
    ippAttributeString(attr, text, sizeof text);
    value = text;
  }
  ippDelete(response);
  httpClose(http);
  return value;
}

// The comparison relies on IPP numbering job states in order, with the final ones last: 7
// canceled, 8 aborted, 9 completed. Waiting for 7 therefore also succeeds on a completed job,
// while waiting for 9 on a cancelled one runs to the timeout. The deadline is checked between
// queries, so a slow query can overrun it.
bool PrintServer::WaitForJobState(int job_id, int state, std::chrono::milliseconds timeout) const {
  const auto deadline = Steady::now() + timeout;
  for (;;) {
    std::optional<int> now = JobState(job_id);
    if (now && *now >= state) return true;
    if (Steady::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

std::string PrintServer::JobLog(int job_id) const {
  std::string log = ReadFileBytes(dir_.path() / "log/error_log");
  // The closing bracket is part of the tag so that job 1 does not also match lines of job 12.
  const std::string tag = "[Job " + std::to_string(job_id) + "]";
  std::string lines;
  // Steps past each newline. A last line without one ends at the end of the text, and `at` then
  // lands beyond it, which ends the loop.
  for (std::size_t at = 0, end; at < log.size(); at = end + 1) {
    end = log.find('\n', at);
    if (end == std::string::npos) end = log.size();
    std::string line = log.substr(at, end - at);
    // cupsd starts each log line with a letter for its level: "D" is debug and "d" the more
    // detailed debug2.
    if (!line.starts_with("D ") && !line.starts_with("d ") && line.find(tag) != std::string::npos)
      lines += line + "\n";
  }
  return "\ncupsd on job " + std::to_string(job_id) + ":\n" + lines;
}

// Gives an empty string when there is nothing to report, so callers append it to their messages
// unconditionally.
std::string PrintServer::ErrorLogTail() const {
  std::string log = ReadFileBytes(dir_.path() / "log/error_log");
  std::string tail;
  // The last lines that report trouble, enough to tell why.
  std::size_t start = log.size() > 4000 ? log.size() - 4000 : 0;
  // For a log of 10000 bytes this starts at byte 6000, most likely inside a line. Such a fragment
  // is dropped below unless it happens to begin like an error or a warning.
  std::string last = log.substr(start);
  for (std::size_t at = 0, end; at < last.size(); at = end + 1) {
    end = last.find('\n', at);
    if (end == std::string::npos) end = last.size();
    std::string line = last.substr(at, end - at);
    if (line.starts_with("E ") || line.starts_with("W ")) tail += line + "\n";
  }
  return tail.empty() ? "" : "\ncupsd error_log:\n" + tail;
}

}  // namespace duv::e2e
