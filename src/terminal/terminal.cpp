#include "terminal/terminal.h"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <exception>
#include <optional>
#include <string_view>
#include <vector>

#include "core/cp437.h"
#include "core/devices.h"
#include "core/termination.h"
#include "core/text.h"
#include "terminal/curses_keys.h"
#include "terminal/window_size.h"

namespace duv {
namespace {

// How long a terminal asked to grow is given to do it: it costs only a window too small to begin with.
constexpr std::chrono::milliseconds kGrowWait{500};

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

// Sends bytes outside curses, on curses' own descriptor of the terminal (putp would write them to
// standard output). What curses has buffered goes out first, so they follow it.
void SendRaw(const std::string& bytes, std::FILE* out) {
  refresh();
  std::fwrite(bytes.data(), 1, bytes.size(), out);
  std::fflush(out);
}

// How long the terminal is given to answer kCursorStyleQuery; its DA1 answer normally ends the wait
// at once.
constexpr std::chrono::milliseconds kQueryWait{300};

// The cursor style the terminal reports it had before the program, where it answers DECRQSS. Read
// from the keyboard before curses reads anything; keys typed meanwhile are handed to curses.
std::optional<int> AskCursorStyle(std::FILE* out) {
  if (!isatty(STDIN_FILENO)) return std::nullopt;  // the answer would not come where it is read
  SendRaw(std::string(kCursorStyleQuery), out);
  std::string bytes;
  CursorStyleReply reply;
  const auto deadline = std::chrono::steady_clock::now() + kQueryWait;
  while (!reply.complete) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd input{STDIN_FILENO, POLLIN, 0};
    if (poll(&input, 1, static_cast<int>(left.count())) <= 0) continue;
    std::array<char, 256> chunk{};
    const ssize_t n = read(STDIN_FILENO, chunk.data(), chunk.size());
    if (n <= 0) break;
    bytes.append(chunk.data(), static_cast<std::size_t>(n));
    reply = ReadCursorStyleReply(bytes);
  }
  for (auto key = reply.other.rbegin(); key != reply.other.rend(); ++key)
    ungetch(static_cast<unsigned char>(*key));
  return reply.style;
}

// A descriptor of its own for `fd`'s file, above the standard three.
int Duplicate(int fd) { return fcntl(fd, F_DUPFD_CLOEXEC, 3); }

// Of what was set aside, the operator is shown at most the lines of its first 64 KiB, the first
// ten of them, each cut to 160 bytes.
constexpr std::size_t kSetAsideKept = std::size_t{64} * 1024;
constexpr std::size_t kSetAsideLines = 10;
constexpr std::size_t kSetAsideLineLength = 160;

// The key code curses gave the terminal description's capability, or 0.
int KeyCodeOf(const char* capability) {
  const char* sequence = StringCapability(capability);
  if (sequence == nullptr) return 0;
  int code = key_defined(sequence);
  return code > 0 ? code : 0;
}

// Every key curses decodes for this terminal, with the sequence its description binds to it; the
// codes of the keys beyond curses' constants follow KEY_MAX.
std::vector<BoundKey> BoundKeys() {
  std::vector<BoundKey> keys;
  for (int code = KEY_MIN; code <= KEY_MAX + 1024; ++code) {
    char* sequence = keybound(code, 0);
    if (sequence == nullptr) continue;
    keys.push_back({CursesKeyEvent(code), sequence});
    std::free(sequence);  // NOLINT(cppcoreguidelines-no-malloc): keybound's own allocation
  }
  return keys;
}

// The locale's own bytes for the cell bytes above ASCII whose characters its character set has,
// each a printable character there (not one of its control codes); empty for the others.
std::array<std::string, 256> LocaleGlyphs() {
  std::array<std::string, 256> glyphs{};
  for (int b = 128; b < 255; ++b) {
    const auto ch = static_cast<wchar_t>(Cp437ToUnicode(static_cast<std::uint8_t>(b)));
    std::mbstate_t state{};
    std::array<char, MB_LEN_MAX> bytes{};
    const std::size_t length = std::wcrtomb(bytes.data(), ch, &state);
    if (length != static_cast<std::size_t>(-1) && length > 0 && std::iswprint(ch))
      glyphs[static_cast<std::size_t>(b)].assign(bytes.data(), length);
  }
  return glyphs;
}

// GNU screen names its windows' sessions in STY; a tmux inside one sets TMUX and takes shapes.
bool UnderGnuScreen() { return std::getenv("STY") != nullptr && std::getenv("TMUX") == nullptr; }

// Whether the description can place the cursor: without that the screen cannot be drawn.
bool CanAddressCursor(const char* type) {
  int status = 0;
  TERMINAL* saved = cur_term;
  if (setupterm(type, STDOUT_FILENO, &status) != OK) return true;  // newterm tells why
  const char* cup = StringCapability("cup");
  del_curterm(cur_term);
  set_curterm(saved);
  return cup != nullptr;
}

// curses keeps its output in a buffer sized from the screen it starts on, (rows + 2) x (columns + 6)
// bytes: about 2.3 KB at 80x25, short of a full frame with its colours (the first menu frame is
// about 4 KB), which then leaves in two or three writes. Started on a screen it is told is larger
// (LINES and COLUMNS, which curses takes over the terminal's own size) and brought to the
// terminal's own size before anything is drawn, it holds any frame of ours whole. An operator's own
// LINES or COLUMNS are left as they are.
class RoomForAFrame {
 public:
  RoomForAFrame() : told_(std::getenv("LINES") == nullptr && std::getenv("COLUMNS") == nullptr) {
    if (!told_) return;
    setenv("LINES", "75", 1);
    setenv("COLUMNS", "320", 1);
  }
  ~RoomForAFrame() { Forget(); }
  RoomForAFrame(const RoomForAFrame&) = delete;
  RoomForAFrame& operator=(const RoomForAFrame&) = delete;

  // After newterm on the terminal at `fd`: the terminal's own size from here on.
  void BackToTheTerminal(int fd) {
    if (!told_) return;
    Forget();
    winsize size{};
    int height = tigetnum("lines");
    int width = tigetnum("cols");
    if (ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
      height = size.ws_row;
      width = size.ws_col;
    }
    if (height > 0 && width > 0) resize_term(height, width);
  }

 private:
  void Forget() {
    if (!told_) return;
    unsetenv("LINES");
    unsetenv("COLUMNS");
    told_ = false;
  }
  bool told_;
};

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
  if (!CanAddressCursor(type)) {
    why = std::string("the terminal type '") + type +
          "' cannot place the cursor, so no screen can be drawn (TERM)";
    return nullptr;
  }
  // Before curses reads the size, so that a window that grows is taken at its new size; one that
  // does not shows the request to enlarge it.
  AskTerminalToGrow(STDOUT_FILENO, kRows, kColumns, kGrowWait);
  std::unique_ptr<Terminal> term(new Terminal);
  // Curses writes to a descriptor of the terminal of its own: standard output and error are set
  // aside while the screen is the program's, so that nothing a library writes there lands on it.
  const int own = Duplicate(STDOUT_FILENO);
  term->out_ = own >= 0 ? fdopen(own, "w") : nullptr;
  if (term->out_ == nullptr) {
    if (own >= 0) close(own);
    why = std::string("the terminal cannot be opened: ") + std::strerror(errno);
    return nullptr;
  }
  RoomForAFrame room;
  termios shell_modes{};
  const bool modes_read = tcgetattr(own, &shell_modes) == 0;
  term->screen_ = newterm(nullptr, term->out_, stdin);
  if (term->screen_ == nullptr) {
    why = std::string("the terminal type '") + type + "' is unknown here (TERM)";
    return nullptr;
  }
  room.BackToTheTerminal(own);
  // Until curses has once come back from endwin it flushes its output at every cursor move, so a
  // frame left in tens of writes (each a packet of its own over a network). Leaving and entering
  // the screen once, before anything is set up or drawn, makes every refresh after it one write.
  endwin();
  refresh();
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
  // The keypad stays in numeric mode, where NumLock decides what its keys send; of curses' keypad
  // mode only the cursor keys' half stands.
  if (const char* smkx = StringCapability("smkx"))
    if (std::string numeric(NumericKeypadAfter(smkx)); !numeric.empty()) SendRaw(numeric, term->out_);
  meta(stdscr, TRUE);
  intrflush(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  set_escdelay(25);
  curs_set(0);
  leaveok(stdscr, TRUE);

  term->utf8_ = LocaleIsUtf8();
  if (!term->utf8_) {
    term->plain_glyphs_.locale_bytes = LocaleGlyphs();
    for (std::size_t b = 0; b < 256; ++b)
      term->locale_shows_[b] = !term->plain_glyphs_.locale_bytes[b].empty();
    const char* smacs = StringCapability("smacs");
    const char* rmacs = StringCapability("rmacs");
    const char* acsc = StringCapability("acsc");
    if (smacs != nullptr && rmacs != nullptr && acsc != nullptr) {
      term->plain_glyphs_.enter_line_drawing = smacs;
      term->plain_glyphs_.leave_line_drawing = rmacs;
      term->plain_glyphs_.line_drawing_map = acsc;
    }
  }
  bool colours = has_colors();
  if (colours) start_color();
  term->colours_ = PlanColours(colours, colours ? COLORS : 0, colours ? COLOR_PAIRS : 0);
  for (int pair = 1; pair < PairCount(term->colours_); ++pair) {
    CellLook look = PairColours(pair, term->colours_);
    init_pair(static_cast<short>(pair), look.foreground, look.background);
  }

  const char* ss = StringCapability("Ss");
  const char* se = StringCapability("Se");
  const std::string ss_block = CursorStyle(ss, 1);
  const std::string ss_underline = CursorStyle(ss, 3);
  std::optional<int> style;
  if (MayTakeCursorShapes(type, ss_block, ss_underline, UnderGnuScreen())) style = AskCursorStyle(term->out_);
  term->cursor_shapes_ =
      ChooseCursorShapes(type, ss_block, ss_underline, se != nullptr ? se : "", UnderGnuScreen(), style);
  term->key_codes_ =
      KeyCodesOf([](const std::string& capability) { return KeyCodeOf(capability.c_str()); }, BoundKeys());

  erase();
  refresh();
  // For a fault that ends the program before Restore can run: the shell's modes, the cursor shown
  // with its shape as it was, the screen the shell had.
  if (modes_read) {
    std::string restore = term->cursor_shapes_.available() ? term->cursor_shapes_.reset : "";
    for (const char* name : {"sgr0", "cnorm", "rmcup"})
      if (const char* bytes = StringCapability(name)) restore += bytes;
    KeepTerminalModes(own, shell_modes, restore);
  }
  term->SetOutputAside();
  return term;
}

void Terminal::SetOutputAside() {
  aside_ = memfd_create("duvlog-output", MFD_CLOEXEC);
  if (aside_ < 0) return;  // then it goes where it went before
  std::fflush(stdout);
  std::fflush(stderr);
  saved_out_ = Duplicate(STDOUT_FILENO);
  saved_err_ = Duplicate(STDERR_FILENO);
  dup2(aside_, STDOUT_FILENO);
  dup2(aside_, STDERR_FILENO);
}

void Terminal::PutOutputBack() {
  if (saved_out_ < 0) return;
  std::fflush(stdout);
  std::fflush(stderr);
  dup2(saved_out_, STDOUT_FILENO);
  dup2(saved_err_, STDERR_FILENO);
  close(saved_out_);
  close(saved_err_);
  saved_out_ = saved_err_ = -1;
}

std::string Terminal::SetAsideReport() const {
  if (aside_ < 0 || active_) return {};
  std::string kept(kSetAsideKept, '\0');
  std::size_t got = 0;
  while (got < kept.size()) {
    const ssize_t n = pread(aside_, kept.data() + got, kept.size() - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (got == 0) return {};
  std::string_view text(kept.data(), got);
  std::string shown = "duvlog: written to standard output or error during the run:\n";
  std::size_t line_count = 0;
  std::size_t left_out = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (line_count++ < kSetAsideLines)
      shown += "  " + Shown(line, kSetAsideLineLength) + "\n";
    else
      ++left_out;
  }
  if (left_out > 0) shown += "  ... and " + std::to_string(left_out) + " more lines\n";
  return shown;
}

Terminal::~Terminal() {
  Restore();
  if (screen_ != nullptr) delscreen(screen_);
  if (out_ != nullptr) std::fclose(out_);
  if (aside_ >= 0) close(aside_);
  if (g_active == this) g_active = nullptr;
}

void Terminal::ShowCursorShape(bool block) {
  if (!active_ || !cursor_shapes_.available()) return;
  SendRaw(block ? cursor_shapes_.block : cursor_shapes_.underline, out_);
  cursor_shape_changed_ = true;
}

void Terminal::Restore() {
  if (!active_) return;
  ForgetTerminalModes();
  if (cursor_shape_changed_) SendRaw(cursor_shapes_.reset, out_);
  active_ = false;
  curs_set(1);
  endwin();
  std::fflush(out_);
  PutOutputBack();
}

}  // namespace duv
