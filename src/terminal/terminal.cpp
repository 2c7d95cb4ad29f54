#include "terminal/terminal.h"

#include <curses.h>
#include <langinfo.h>
#include <term.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace duv {
namespace {

Terminal* g_active = nullptr;

void RestoreActive() {
  if (g_active != nullptr) g_active->Restore();
}

// A string capability of the terminal description, or nullptr.
const char* StringCapability(const char* name) {
  char* value = tigetstr(name);
  // (char*)-1 is how curses says the name is not a string capability.
  if (value == reinterpret_cast<char*>(-1)) return nullptr;  // NOLINT(performance-no-int-to-ptr)
  return value;
}

// Ss expanded for one DECSCUSR shape, or empty.
std::string CursorStyle(const char* ss, int shape) {
  if (ss == nullptr) return {};
  const char* expanded = tiparm(ss, shape);
  return expanded != nullptr ? expanded : "";
}

// Sends bytes outside curses. What curses has buffered goes out first, so they follow it.
void SendRaw(const std::string& bytes) {
  refresh();
  putp(bytes.c_str());
  std::fflush(stdout);
}

// The key code curses gave the terminal description's capability, or 0.
int KeyCodeOf(const char* capability) {
  const char* sequence = StringCapability(capability);
  if (sequence == nullptr) return 0;
  int code = key_defined(sequence);
  return code > 0 ? code : 0;
}

}  // namespace

bool LocaleIsUtf8() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

std::unique_ptr<Terminal> Terminal::Open(std::string& why) {
  if (!isatty(STDOUT_FILENO)) {
    why = "the screen must be a terminal, and standard output is not one";
    return nullptr;
  }
  const char* type = std::getenv("TERM");
  if (type == nullptr || *type == '\0') {
    why = "TERM is not set, so the terminal's type is unknown";
    return nullptr;
  }
  std::unique_ptr<Terminal> term(new Terminal);
  term->screen_ = newterm(nullptr, stdout, stdin);
  if (term->screen_ == nullptr) {
    why = std::string("the terminal type '") + type + "' is unknown here (TERM)";
    return nullptr;
  }
  term->active_ = true;
  // The pointer is to the object the caller owns from here on; its destructor clears it.
  g_active = term.get();  // cppcheck-suppress danglingLifetime
  static bool handlers_installed = false;
  if (!handlers_installed) {
    handlers_installed = true;
    std::atexit(RestoreActive);
    std::set_terminate([] {
      RestoreActive();
      std::abort();
    });
  }

  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  meta(stdscr, TRUE);
  intrflush(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  set_escdelay(25);
  curs_set(0);
  leaveok(stdscr, TRUE);

  term->utf8_ = LocaleIsUtf8();
  bool colours = has_colors();
  if (colours) start_color();
  term->colours_ = PlanColours(colours, colours ? COLORS : 0, colours ? COLOR_PAIRS : 0);
  for (int pair = 1; pair < PairCount(term->colours_); ++pair) {
    CellLook look = PairColours(pair, term->colours_);
    init_pair(static_cast<short>(pair), look.foreground, look.background);
  }

  const char* ss = StringCapability("Ss");
  const char* se = StringCapability("Se");
  term->cursor_shapes_ =
      ChooseCursorShapes(type, CursorStyle(ss, 1), CursorStyle(ss, 3), se != nullptr ? se : "");
  term->key_codes_ = KeyCodesOf([](const std::string& capability) { return KeyCodeOf(capability.c_str()); });

  erase();
  refresh();
  return term;
}

Terminal::~Terminal() {
  Restore();
  if (screen_ != nullptr) delscreen(screen_);
  if (g_active == this) g_active = nullptr;
}

void Terminal::ShowCursorShape(bool block) {
  if (!active_ || !cursor_shapes_.available()) return;
  SendRaw(block ? cursor_shapes_.block : cursor_shapes_.underline);
  cursor_shape_changed_ = true;
}

void Terminal::Restore() {
  if (!active_) return;
  if (cursor_shape_changed_) SendRaw(cursor_shapes_.reset);
  active_ = false;
  curs_set(1);
  endwin();
  std::fflush(stdout);
}

}  // namespace duv
