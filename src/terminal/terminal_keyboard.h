// Keys from the terminal, decoded into key texts. A resize of the terminal is handled here, as it
// arrives among the keys, without losing any of them; while the window is too small for the screen,
// keys are discarded and Ctrl+C ends the program (TerminationRequested, as SIGINT would).
#pragma once

#include <deque>
#include <string>

#include "core/devices.h"
#include "terminal/terminal.h"
#include "terminal/terminal_display.h"
#include "terminal_text/key_decoder.h"

namespace duv {

class TerminalKeyboard : public Keyboard {
 public:
  TerminalKeyboard(Terminal& terminal, TerminalDisplay& display)
      : terminal_(terminal), display_(display), decoder_(terminal.key_codes()) {}

  // Throws TerminationRequested when a termination signal has arrived, and as SIGHUP would when the
  // input has ended (a terminal gone without a hang-up, the end of a redirected keyboard).
  std::string NextKey(std::chrono::milliseconds wait) override;
  void DiscardPending() override;

 private:
  // One read of at most `timeout_ms`; false when nothing came.
  bool ReadOnce(int timeout_ms);
  // A decoded key into the queue, unless the screen cannot be seen.
  void Take(std::string key);

  Terminal& terminal_;
  TerminalDisplay& display_;
  KeyDecoder decoder_;
  std::deque<std::string> keys_;
};

}  // namespace duv
