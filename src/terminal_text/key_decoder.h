// Terminal input -> key texts as the screens read them: an ordinary key as one byte (Enter 13,
// Escape 27, Backspace 8, Tab 9, Ctrl+C 3, other characters as their code page 437 byte), an
// extended key as a zero byte and the PC scan code. Pure: fed with what curses reads, it knows no
// terminal, so it is tested with tables.
//
// The terminal's keypad stays in numeric mode, so that NumLock decides, as on the PC: digits and
// signs with it, the cursor and editing keys without it (the centre key an extended key of its
// own). The application keypad's ESC O p ... ESC O y and ESC O j ... ESC O o, which some terminals
// send anyway, are read as the digits and signs. A function key with Shift, Ctrl or Alt and an
// Alt+letter (Escape and the letter in one burst) give their PC scan codes, in xterm's forms
// (ESC [ 1 ; 5 P, ESC O 2 P), rxvt's (ESC [ 11 ^, ESC [ 23 $, Escape before the key) and the Linux
// console's (ESC [ [ A); any other key the terminal names gives an extended key of its own, so that
// every key press is one key.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "terminal_text/key_sequence.h"
#include "terminal_text/pc_scan_codes.h"

namespace duv {

// The keys curses decodes itself, in the decoder's own terms: the terminal adapter maps curses'
// key codes onto them (terminal/curses_keys.h), so that decoding needs no curses.
enum class CursesKey : unsigned char {
  kOther,  // any other key curses names, known by its code
  kEnter,
  kBackspace,
  kKeypad1,  // the keypad's corners, as application keypad mode sends them
  kKeypad3,
  kKeypad7,
  kKeypad9,
  kKeypadCentre,
  kUp,
  kDown,
  kLeft,
  kRight,
  kHome,
  kEnd,
  kPageUp,
  kPageDown,
  kInsert,
  kDelete,
  kBackTab,
  kFunction,  // F1 to F63: the number in the event's value
  kNotAKey,   // a resize, a mouse report
};

// What one read of curses gave: a wide character, or a key curses decoded.
struct InputEvent {
  bool key_code = false;
  // The character; for a key code, curses' own code (the terminal's named keys are known by it), or
  // the function key's number.
  int value = 0;
  CursesKey key = CursesKey::kOther;
};

// Key texts for the key codes curses gave those keys of this terminal's description that have no
// curses constant (kLFT5, kpADD ...), and for every key the description binds to a sequence this
// decoder reads (its own kf13 may be Shift+F1 or Shift+F3, its kb2 the digit 5 or the centre key).
struct TerminalKeyCodes {
  std::map<int, std::string> named;
  std::map<std::pair<CursesKey, int>, std::string> bound;  // by the event's key and value
};

// A key curses decodes, as its event, with the sequence the terminal's description binds to it.
struct BoundKey {
  InputEvent event;
  std::string sequence;
};

// The keys a terminal description may name beyond curses' constants, each with its key text.
struct NamedKey {
  std::string capability;
  std::string key;
};
const std::vector<NamedKey>& NamedKeys();
// The key codes of those keys in one terminal description; `code_of` gives the code curses assigned
// a capability, 0 when the description has none.
TerminalKeyCodes KeyCodesOf(const std::function<int(const std::string& capability)>& code_of,
                            const std::vector<BoundKey>& bound = {});

// What to send after curses' keypad mode (the description's smkx) so that the keypad is left in
// numeric mode: DECKPNM (ESC >) when smkx holds DECKPAM (ESC =), else nothing. The cursor keys stay
// in whatever mode smkx puts them.
std::string_view NumericKeypadAfter(std::string_view smkx);

// One event on its own; empty when it is no key (a resize, a mouse report, a zero byte).
std::string DecodeKey(InputEvent event, const TerminalKeyCodes& codes = {});

// Escape sequences the terminal description does not know (ESC [ 1 ; 5 D and the like), and
// Escape before a character or a key (Alt with it), arrive as their characters one by one; this
// puts them back together.
class KeyDecoder {
 public:
  // An Escape and what follows it within this time are one key press; the keyboard reads on this
  // long after the start of a sequence.
  static constexpr std::chrono::milliseconds kBurstGap{5};

  explicit KeyDecoder(TerminalKeyCodes codes = {}) : codes_(std::move(codes)) {}
  // `waited` is how long the terminal took to send this event after the one before it.
  std::vector<std::string> Feed(InputEvent event, std::chrono::milliseconds waited = {});
  // Nothing more arrived: a lone Escape is the Escape key.
  std::vector<std::string> Flush();
  // Part of a sequence is held: read on briefly before deciding.
  bool pending() const { return !sequence_.empty(); }
  void Reset() {
    sequence_.clear();
    overlong_ = false;
    alt_ = false;
  }

 private:
  std::vector<std::string> FinishSequence();

  TerminalKeyCodes codes_;
  std::string sequence_;  // from the ESC on
  bool overlong_ = false;
  bool alt_ = false;  // an Escape came before the one that starts the sequence: Alt with its key
};

}  // namespace duv
