#include "radio/hamlib_radio.h"

#include <hamlib/rig.h>

#include <clocale>
#include <condition_variable>
#include <cstdarg>
#include <cstdint>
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
};

// How long hamlib itself waits for one reply before it gives up; the worker is then free for the
// next question soon after a radio is lost.
constexpr auto kHamlibTimeout = 250ms;

// How long the destructor lets a busy worker finish: against a radio that has stopped answering, a
// question in flight takes up to hamlib's timeout and closing the radio another. Only a worker stuck
// past that, in a radio hung beyond hamlib's reach, is left to end with the process.
constexpr auto kWorkerGrace = 3 * kHamlibTimeout;

// The open radio, owned by the worker thread alone.
class Connection {
 public:
  Connection(int model, std::string device, std::optional<int> speed)
      : model_(model), device_(std::move(device)), speed_(speed) {}
  ~Connection() { Drop(); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  Answer Ask(Question question) {
    if (!Open()) return {};
    Answer answer;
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
    // A refusal of this one question keeps the radio; anything else means it is gone.
    if (result != RIG_OK && !RIG_IS_SOFT_ERRCODE(-result)) Drop();
    return answer;
  }

 private:
  bool Open() {
    if (open_) return true;
    if (rig_ == nullptr) {
      rig_ = rig_init(model_);
      if (rig_ == nullptr) return false;
      Set("rig_pathname", device_);
      if (speed_) Set("serial_speed", std::to_string(*speed_));
      Set("timeout", std::to_string(kHamlibTimeout.count()));
      Set("retry", "0");
    }
    if (rig_open(rig_) != RIG_OK) {
      Drop();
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

}  // namespace duv
