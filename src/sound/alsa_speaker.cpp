#include "sound/alsa_speaker.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "core/signal_mask.h"
#include "sound/square_wave.h"

namespace duv {
namespace {

using std::chrono::milliseconds;
using Steady = std::chrono::steady_clock;

constexpr unsigned kSampleRate = 48000;
constexpr unsigned kBufferMicros = 100000;
constexpr unsigned kPeriodMicros = 10000;
// While the stream runs, this much sound is kept written ahead of what the device plays, silence
// when no tone is due. The console hands over the second tone of a pair the moment the first ends
// by its clock; the lead lets that tone follow the first without a gap, at the cost of hearing
// every tone 30 ms after it was asked for.
constexpr milliseconds kLead{30};
constexpr milliseconds kIdlePoll{5};
// A stream idle this long after its last tone is stopped, and started afresh for the next one.
constexpr milliseconds kLinger{500};
// A device that takes no samples for this long has failed.
constexpr milliseconds kStallLimit{1000};
// How long closing waits for the tones already handed over to finish.
constexpr milliseconds kCloseLimit{1000};
// Tones waiting for the device. The console hands over one tone at a time, so the queue fills only
// when the device has fallen far behind; a tone that finds it full is the bell.
constexpr std::size_t kQueueLimit = 16;

void IgnoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

struct DeviceSetup {
  unsigned rate = 0;
  snd_pcm_uframes_t buffer_frames = 0;
};

// Mono 16-bit at 48 kHz (or the nearest rate the device offers), a buffer of about 100 ms in periods of
// about 10 ms, and a stream that starts with the first sample written.
bool Configure(snd_pcm_t* pcm, DeviceSetup& setup) {
  snd_pcm_hw_params_t* hw;
  snd_pcm_hw_params_alloca(&hw);
  unsigned rate = kSampleRate;
  unsigned buffer_micros = kBufferMicros;
  unsigned period_micros = kPeriodMicros;
  int dir = 0;
  if (snd_pcm_hw_params_any(pcm, hw) < 0 ||
      snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED) < 0 ||
      snd_pcm_hw_params_set_format(pcm, hw, SND_PCM_FORMAT_S16) < 0 ||
      snd_pcm_hw_params_set_channels(pcm, hw, 1) < 0 ||
      snd_pcm_hw_params_set_rate_near(pcm, hw, &rate, &dir) < 0 ||
      snd_pcm_hw_params_set_buffer_time_near(pcm, hw, &buffer_micros, &dir) < 0 ||
      snd_pcm_hw_params_set_period_time_near(pcm, hw, &period_micros, &dir) < 0 ||
      snd_pcm_hw_params(pcm, hw) < 0) {
    return false;
  }
  snd_pcm_uframes_t period = 0;
  if (snd_pcm_hw_params_get_rate(hw, &rate, &dir) < 0 ||
      snd_pcm_hw_params_get_buffer_size(hw, &setup.buffer_frames) < 0 ||
      snd_pcm_hw_params_get_period_size(hw, &period, &dir) < 0) {
    return false;
  }
  setup.rate = rate;

  snd_pcm_sw_params_t* sw;
  snd_pcm_sw_params_alloca(&sw);
  if (snd_pcm_sw_params_current(pcm, sw) < 0 || snd_pcm_sw_params_set_start_threshold(pcm, sw, 1) < 0 ||
      snd_pcm_sw_params_set_avail_min(pcm, sw, period) < 0 || snd_pcm_sw_params(pcm, sw) < 0) {
    return false;
  }
  return setup.rate > 0 && setup.buffer_frames > 0;
}

// The device handle, closed with the stream that owns it or on any way out of the opening.
struct PcmClose {
  void operator()(snd_pcm_t* pcm) const { snd_pcm_close(pcm); }
};
using PcmHandle = std::unique_ptr<snd_pcm_t, PcmClose>;

}  // namespace

// The open device and the worker that feeds it.
class AlsaSpeaker::Stream {
 public:
  Stream(PcmHandle pcm, DeviceSetup setup)
      : pcm_(pcm.get()),
        handle_(std::move(pcm)),
        rate_(setup.rate),
        buffer_frames_(setup.buffer_frames),
        lead_frames_(std::min<snd_pcm_uframes_t>(setup.buffer_frames / 2, rate_ * kLead.count() / 1000)),
        silence_(lead_frames_, 0),
        worker_([this] { Run(); }) {}

  ~Stream() {
    {
      std::lock_guard lock(mutex_);
      closing_ = true;
      close_deadline_ = Steady::now() + kCloseLimit;
    }
    wake_.notify_one();
    worker_.join();
  }

  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  // False when the tone cannot be taken: the device has failed or is far behind.
  bool Queue(int frequency_hz, std::chrono::microseconds length) {
    {
      std::lock_guard lock(mutex_);
      if (failed_ || queue_.size() >= kQueueLimit) return false;
      queue_.push_back({frequency_hz, length});
    }
    wake_.notify_one();
    return true;
  }

  bool failed() const {
    std::lock_guard lock(mutex_);
    return failed_;
  }

 private:
  struct ToneRequest {
    int frequency_hz;
    std::chrono::microseconds length;
  };
  enum class Outcome { kDone, kFailed, kClosing };

  void Run() {
    Steady::time_point idle_since{};
    for (;;) {
      ToneRequest tone{};
      bool have_tone = false;
      bool closing = false;
      {
        std::unique_lock lock(mutex_);
        auto ready = [this] { return !queue_.empty() || closing_; };
        if (running_) {
          wake_.wait_for(lock, kIdlePoll, ready);
        } else {
          wake_.wait(lock, ready);
        }
        if (!queue_.empty()) {
          tone = queue_.front();
          queue_.pop_front();
          have_tone = true;
        }
        closing = closing_;
      }

      Outcome outcome = Outcome::kDone;
      if (have_tone) {
        if (!running_) outcome = Start();
        if (outcome == Outcome::kDone) outcome = PlayTone(tone);
        idle_since = Steady::now();
      } else if (closing) {
        break;
      } else if (running_ && Steady::now() - idle_since >= kLinger) {
        // What is left in the buffer is silence; dropping it ends the stream without a sound.
        snd_pcm_drop(pcm_);
        running_ = false;
      } else if (running_) {
        outcome = TopUp();
      }

      if (outcome == Outcome::kFailed) {
        std::lock_guard lock(mutex_);
        failed_ = true;
        queue_.clear();
        return;
      }
      if (outcome == Outcome::kClosing) break;
    }
    if (running_) PlayOut();
  }

  Outcome Start() {
    if (snd_pcm_state(pcm_) != SND_PCM_STATE_PREPARED && snd_pcm_prepare(pcm_) < 0) return Outcome::kFailed;
    running_ = true;
    return Write(silence_.data(), lead_frames_);
  }

  Outcome PlayTone(const ToneRequest& tone) {
    SquareWave wave(tone.frequency_hz, tone.length, static_cast<int>(rate_));
    std::array<std::int16_t, 1024> chunk;
    while (wave.remaining() > 0) {
      std::size_t count = wave.Render(chunk);
      Outcome outcome = Write(chunk.data(), count);
      if (outcome != Outcome::kDone) return outcome;
    }
    return Outcome::kDone;
  }

  // Keeps the lead of silence ahead of the device between tones.
  Outcome TopUp() {
    snd_pcm_sframes_t avail = snd_pcm_avail(pcm_);
    if (avail < 0) {
      // Ran dry between tones (only silence was lost): the next tone starts the stream afresh.
      if (snd_pcm_recover(pcm_, static_cast<int>(avail), 1) < 0) return Outcome::kFailed;
      running_ = false;
      return Outcome::kDone;
    }
    auto free = std::min(static_cast<snd_pcm_uframes_t>(avail), buffer_frames_);
    snd_pcm_uframes_t ahead = buffer_frames_ - free;
    if (ahead >= lead_frames_ / 2) return Outcome::kDone;
    return Write(silence_.data(), lead_frames_ - ahead);
  }

  // Writes every frame, waiting for room in the buffer without ever waiting long on a stuck device.
  Outcome Write(const std::int16_t* samples, snd_pcm_uframes_t frames) {
    Steady::time_point progress = Steady::now();
    while (frames > 0) {
      Steady::time_point now = Steady::now();
      if (now - progress > kStallLimit) return Outcome::kFailed;
      if (PastCloseDeadline(now)) return Outcome::kClosing;
      snd_pcm_sframes_t written = snd_pcm_writei(pcm_, samples, frames);
      if (written == -EAGAIN) {
        snd_pcm_wait(pcm_, 10);
      } else if (written < 0) {
        if (snd_pcm_recover(pcm_, static_cast<int>(written), 1) < 0) return Outcome::kFailed;
      } else {
        samples += written;
        frames -= static_cast<snd_pcm_uframes_t>(written);
        progress = now;
      }
    }
    return Outcome::kDone;
  }

  // At close, lets the device play what it was given, within the close limit.
  void PlayOut() {
    for (;;) {
      snd_pcm_sframes_t delay = 0;
      if (snd_pcm_delay(pcm_, &delay) < 0 || delay <= 0) return;
      if (PastCloseDeadline(Steady::now())) return;
      std::this_thread::sleep_for(kIdlePoll);
    }
  }

  bool PastCloseDeadline(Steady::time_point now) {
    std::lock_guard lock(mutex_);
    return closing_ && now > close_deadline_;
  }

  snd_pcm_t* const pcm_;
  const PcmHandle handle_;  // closes the device once the worker has stopped
  const unsigned rate_;
  const snd_pcm_uframes_t buffer_frames_;
  const snd_pcm_uframes_t lead_frames_;
  const std::vector<std::int16_t> silence_;
  bool running_ = false;  // the worker's alone

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<ToneRequest> queue_;
  bool failed_ = false;
  bool closing_ = false;
  Steady::time_point close_deadline_{};

  std::thread worker_;  // last: starts once everything above is in place
};

std::unique_ptr<AlsaSpeaker> AlsaSpeaker::Open(Display& bell) {
  snd_lib_error_set_handler(IgnoreAlsaMessage);
  // The sound library and the worker run with every signal blocked, so that the termination signals
  // reach the main thread and wake the wait it is in.
  const ScopedSignalMask blocked;
  snd_pcm_t* opened = nullptr;
  if (snd_pcm_open(&opened, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) return nullptr;
  PcmHandle pcm(opened);
  DeviceSetup setup;
  if (!Configure(pcm.get(), setup)) return nullptr;
  return std::unique_ptr<AlsaSpeaker>(new AlsaSpeaker(bell, std::make_unique<Stream>(std::move(pcm), setup)));
}

AlsaSpeaker::AlsaSpeaker(Display& bell, std::unique_ptr<Stream> stream)
    : bell_(bell), stream_(std::move(stream)) {}

AlsaSpeaker::~AlsaSpeaker() = default;

void AlsaSpeaker::Play(int frequency_hz, std::chrono::microseconds length) {
  if (!stream_->Queue(frequency_hz, length)) bell_.Bell();
}

bool AlsaSpeaker::Failed() const { return stream_->failed(); }

}  // namespace duv
