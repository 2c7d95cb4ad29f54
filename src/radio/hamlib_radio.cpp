#include "radio/hamlib_radio.h"

#include <fcntl.h>
#include <hamlib/rig.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <condition_variable>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <thread>

#include "core/signal_mask.h"

namespace duv {
namespace {

using namespace std::chrono_literals;

// Hamlib writes its diagnostics to standard error, which is the operator's screen.
int DropDiagnostic(enum rig_debug_level_e, rig_ptr_t, const char*, va_list) { return 0; }

void SilenceHamlib() {
  static std::once_flag once;
  std::call_once(once, [] {
    rig_set_debug_callback(DropDiagnostic, nullptr);
    rig_set_debug(RIG_DEBUG_NONE);
  });
}

enum class Question { None, Frequency, Mode };

struct Answer {
  std::optional<double> hz;
  std::optional<std::string> mode;
  std::string problem;  // why there is no answer, when it is known
};

// How long the diagnosis waits for a radio's network address to take a connection.
constexpr int kProbeTimeoutMs = 1000;

// Hamlib's word for an error code, without the line end it comes with.
std::string HamlibWords(int result) {
  std::string words = rigerror2(result);
  while (!words.empty() && (words.back() == '\n' || words.back() == ' ')) words.pop_back();
  return words;
}

// Why a serial device cannot be the radio's line, or nothing when it can be opened.
std::optional<std::string> SerialProblem(const std::string& device) {
  struct stat about {};
  if (::stat(device.c_str(), &about) != 0) {
    if (errno == ENOENT) return device + " does not exist: is the radio plugged in and switched on?";
    return device + ": " + std::strerror(errno);
  }
  const int fd = ::open(device.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0 && (errno == EACCES || errno == EPERM))
    return "permission denied on " + device +
           ": serial devices belong to the dialout group; join it (sudo adduser $USER dialout) and log in "
           "again";
  if (fd < 0) return device + ": " + std::strerror(errno);
  ::close(fd);
  return std::nullopt;
}

// Why nothing answers at host:port, or nothing when a connection is taken there.
std::optional<std::string> NetworkProblem(const std::string& device) {
  const std::size_t colon = device.rfind(':');
  std::string host = device.substr(0, colon);
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  const std::string port = colon == std::string::npos ? "4532" : device.substr(colon + 1);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (const int error = getaddrinfo(host.c_str(), port.c_str(), &hints, &found); error != 0)
    return "the host of " + device + " is not known: " + gai_strerror(error);
  std::optional<std::string> problem = device + " does not answer (a firewall, or no machine there?)";
  for (addrinfo* at = found; at != nullptr; at = at->ai_next) {
    const int fd = ::socket(at->ai_family, at->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, at->ai_protocol);
    if (fd < 0) continue;
    int error = 0;
    if (::connect(fd, at->ai_addr, at->ai_addrlen) != 0) {
      error = errno;
      if (error == EINPROGRESS) {
        pollfd wait{fd, POLLOUT, 0};
        error = ::poll(&wait, 1, kProbeTimeoutMs) == 1 ? 0 : ETIMEDOUT;
        socklen_t length = sizeof error;
        if (error == 0) getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
      }
    }
    ::close(fd);
    if (error == 0) {
      problem.reset();
      break;
    }
    if (error == ECONNREFUSED) {
      problem = "nothing listens at " + device;
      problem->append(": is rigctld running there (rigctld -m MODEL -r DEVICE -t ").append(port).append(")?");
    } else if (error != ETIMEDOUT) {
      problem = device + ": " + std::strerror(error);
    }
  }
  freeaddrinfo(found);
  return problem;
}

// Why hamlib could not open the radio, as far as the program can tell: the device or the address
// looked at once more, then hamlib's own word for it.
std::string OpenProblem(const std::string& device, int result) {
  std::optional<std::string> problem;
  if (!device.empty()) problem = device.front() == '/' ? SerialProblem(device) : NetworkProblem(device);
  if (problem) return *problem;
  return "hamlib could not open the radio: " + HamlibWords(result);
}

// How long hamlib itself waits for one reply before it gives up; the worker is then free for the
// next question soon after a radio is lost.
constexpr auto kHamlibTimeout = 250ms;

// How long the destructor lets a busy worker finish: against a radio that has stopped answering, a
// question in flight takes up to hamlib's timeout and closing the radio another (500 ms measured),
// and a loaded machine stretches both (past 750 ms seen while the whole test suite ran). Only a
// worker stuck past that, in a radio hung beyond hamlib's reach, is left to end with the process.
constexpr auto kWorkerGrace = 8 * kHamlibTimeout;

// The open radio, owned by the worker thread alone.
class Connection {
 public:
  Connection(int model, std::string device, std::optional<int> speed)
      : model_(model), device_(std::move(device)), speed_(speed) {}
  ~Connection() { Drop(); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  Answer Ask(Question question) {
    Answer answer;
    if (!Open(answer.problem)) return answer;
    int result = RIG_OK;
    if (question == Question::Frequency) {
      freq_t hz = 0;
      result = rig_get_freq(rig_, RIG_VFO_CURR, &hz);
      if (result == RIG_OK) answer.hz = hz;
    } else {
      rmode_t mode = RIG_MODE_NONE;
      pbwidth_t width = 0;
      result = rig_get_mode(rig_, RIG_VFO_CURR, &mode, &width);
      if (result == RIG_OK) answer.mode = rig_strrmode(mode);
    }
    if (result != RIG_OK) answer.problem = "the radio was opened, then: " + HamlibWords(result);
    // A refusal of this one question keeps the radio; anything else means it is gone.
    if (result != RIG_OK && !RIG_IS_SOFT_ERRCODE(-result)) Drop();
    return answer;
  }

 private:
  bool Open(std::string& problem) {
    if (open_) return true;
    if (rig_ == nullptr) {
      rig_ = rig_init(model_);
      if (rig_ == nullptr) {
        problem = "hamlib has no radio model " + std::to_string(model_);
        return false;
      }
      Set("rig_pathname", device_);
      if (speed_) Set("serial_speed", std::to_string(*speed_));
      Set("timeout", std::to_string(kHamlibTimeout.count()));
      Set("retry", "0");
    }
    if (const int result = rig_open(rig_); result != RIG_OK) {
      Drop();
      problem = OpenProblem(device_, result);
      return false;
    }
    open_ = true;
    // Every question is asked of the radio itself, never of what hamlib heard a moment ago.
    rig_set_cache_timeout_ms(rig_, HAMLIB_CACHE_ALL, 0);
    return true;
  }

  void Set(const char* name, const std::string& value) {
    if (value.empty()) return;
    const token_t token = rig_token_lookup(rig_, name);
    if (token != RIG_CONF_END) rig_set_conf(rig_, token, value.c_str());
  }

  void Drop() {
    if (rig_ == nullptr) return;
    if (open_) rig_close(rig_);
    rig_cleanup(rig_);
    rig_ = nullptr;
    open_ = false;
  }

  int model_;
  std::string device_;
  std::optional<int> speed_;
  RIG* rig_ = nullptr;
  bool open_ = false;
};

}  // namespace

// What the screen's thread and the worker share. Questions are numbered; an answer counts only
// for the question of its number.
struct HamlibRadio::Shared {
  std::mutex mutex;
  std::condition_variable changed;
  Question asked = Question::None;
  std::uint64_t asked_number = 0;
  std::uint64_t answered_number = 0;
  Answer answer;
  bool stop = false;
  bool worker_done = false;
  bool asked_any = false;
  bool answered_any = false;
  std::string problem;  // why the latest question got no answer, or empty

  void Work(Connection& radio) {
    std::unique_lock lock(mutex);
    for (;;) {
      changed.wait(lock, [&] { return stop || asked != Question::None; });
      if (stop) break;
      const Question question = asked;
      const std::uint64_t number = asked_number;
      asked = Question::None;
      lock.unlock();
      Answer got = radio.Ask(question);
      lock.lock();
      if (got.hz || got.mode) {
        answered_any = true;
        problem.clear();
      } else {
        problem = got.problem;
      }
      if (number == asked_number) {
        answer = std::move(got);
        answered_number = number;
        changed.notify_all();
      }
    }
  }

  Answer Ask(Question question, std::chrono::milliseconds within) {
    const auto deadline = std::chrono::steady_clock::now() + within;
    std::unique_lock lock(mutex);
    const std::uint64_t number = ++asked_number;
    asked = question;
    asked_any = true;
    changed.notify_all();
    if (!changed.wait_until(lock, deadline, [&] { return answered_number == number; })) return {};
    return answer;
  }
};

void UseLocaleOfEnvironment() {
  std::setlocale(LC_ALL, "");
  std::setlocale(LC_NUMERIC, "C");
}

bool HamlibKnowsModel(int model) {
  SilenceHamlib();
  static std::once_flag loaded;
  std::call_once(loaded, [] { rig_load_all_backends(); });
  return rig_get_caps(model) != nullptr;
}

HamlibRadio::HamlibRadio(int model, std::string device, std::optional<int> speed)
    : shared_(std::make_shared<Shared>()) {
  SilenceHamlib();
  // The worker takes no signals: the program's own handlers run on its main thread, and a write
  // to a radio whose connection has gone fails with EPIPE instead of ending the program.
  const ScopedSignalMask no_signals;
  worker_ = std::thread([shared = shared_, model, device = std::move(device), speed] {
    {
      Connection radio(model, device, speed);
      shared->Work(radio);
    }
    std::lock_guard lock(shared->mutex);
    shared->worker_done = true;
    shared->changed.notify_all();
  });
}

HamlibRadio::~HamlibRadio() {
  // A worker stuck in a hung radio is left to end with the process; it holds its own share.
  std::unique_lock lock(shared_->mutex);
  shared_->stop = true;
  shared_->changed.notify_all();
  const bool done = shared_->changed.wait_for(lock, kWorkerGrace, [&] { return shared_->worker_done; });
  lock.unlock();
  if (done)
    worker_.join();
  else
    worker_.detach();
}

std::optional<double> HamlibRadio::FrequencyHz(std::chrono::milliseconds within) {
  return shared_->Ask(Question::Frequency, within).hz;
}

std::optional<std::string> HamlibRadio::Mode(std::chrono::milliseconds within) {
  return shared_->Ask(Question::Mode, within).mode;
}

std::string HamlibRadio::Problem() const {
  std::lock_guard lock(shared_->mutex);
  if (!shared_->problem.empty()) return shared_->problem;
  return shared_->asked_any && !shared_->answered_any ? "it took each question but never answered" : "";
}

std::string HamlibRadio::Account() const {
  {
    std::lock_guard lock(shared_->mutex);
    if (!shared_->asked_any || shared_->answered_any) return {};
  }
  return "the radio never answered: " + Problem() + " (duvlog --check-radio asks it again)";
}

}  // namespace duv
