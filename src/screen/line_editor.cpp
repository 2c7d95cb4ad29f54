/*
 * Applies one key at a time to a line of text held in memory. Apply sorts keys by length into
 * ordinary bytes and extended scan codes, and both handlers change the same text, position and
 * insert flag, mostly through Put and DeleteAt. The position must stay between 0 and the text's
 * length, since Put and Ctrl+End use it as an index without checking. The returned Outcome tells
 * the caller whether to go on, sound the bell or stop.
 */
#include "screen/line_editor.h"

#include <algorithm>

namespace duv {
namespace {

// Key codes as the keyboard gives them.
constexpr unsigned char kCtrlC = 3;
constexpr unsigned char kBackspace = 8;
constexpr unsigned char kTab = 9;
constexpr unsigned char kEnter = 13;
constexpr unsigned char kEscape = 27;
constexpr unsigned char kDel = 127;

// Scan codes of extended keys.
constexpr unsigned char kCtrlBreak = 0;
constexpr unsigned char kHome = 71;
constexpr unsigned char kLeft = 75;
constexpr unsigned char kRight = 77;
constexpr unsigned char kEnd = 79;
constexpr unsigned char kInsert = 82;
constexpr unsigned char kDelete = 83;
constexpr unsigned char kCtrlLeft = 115;
constexpr unsigned char kCtrlRight = 116;
constexpr unsigned char kCtrlEnd = 117;

constexpr std::size_t kTabStop = 8;

}  // namespace

LineEditor::LineEditor(std::string_view typed) {
  for (char ch : typed) {
    const auto byte = static_cast<unsigned char>(ch);
    // Characters beyond the length limit are dropped, because Put's result is ignored here.
    if (byte >= 32 && byte != kDel) Put(ch);
  }
}

LineEditor::Outcome LineEditor::Apply(std::string_view key) {
  if (key.size() == 1) return ApplyOrdinary(static_cast<unsigned char>(key[0]));
  if (key.size() == 2 && key[0] == '\0') return ApplyExtended(static_cast<unsigned char>(key[1]));
  return Outcome::Refused;
}

LineEditor::Outcome LineEditor::ApplyOrdinary(unsigned char ch) {
  switch (ch) {
    case kEnter:
      insert_ = false;
      return Outcome::Entered;
    case kCtrlC:
      return Outcome::Break;
    case kBackspace:
      if (position_ > 0) {
        --position_;
        DeleteAt(position_);
      } else {
        // At the start of the line Backspace removes the character under the cursor, as Delete
        // does.
        DeleteAt(0);
      }
      return Outcome::Taken;
    case kTab: {
      // All the blanks or none: a Tab that would lengthen the line past its limit changes nothing.
      const std::size_t blanks = kTabStop - position_ % kTabStop;
      // Overwriting lengthens the line only past its end: at position 10 of 12 characters the Tab
      // writes 6 blanks and the length becomes 16. At position 250 it would reach 256 and is
      // refused.
      const std::size_t length = insert_ ? text_.size() + blanks : std::max(text_.size(), position_ + blanks);
      if (length > kMaxLength) return Outcome::Refused;
      for (std::size_t i = 0; i < blanks; ++i) Put(' ');
      return Outcome::Taken;
    }
    case kEscape:
      insert_ = false;
      text_.clear();
      position_ = 0;
      return Outcome::Taken;
    default:
      // Control characters never enter a line; bytes 128 to 255 are code page 437 letters and signs.
      if (ch < 32 || ch == kDel) return Outcome::Refused;
      return Put(static_cast<char>(ch)) ? Outcome::Taken : Outcome::Refused;
  }
}

LineEditor::Outcome LineEditor::ApplyExtended(unsigned char scan) {
  switch (scan) {
    case kCtrlBreak:
      return Outcome::Break;
    case kInsert:
      insert_ = !insert_;
      return Outcome::Taken;
    case kDelete:
      DeleteAt(position_);
      return Outcome::Taken;
    case kLeft:
    case kRight:
    case kHome:
    case kEnd:
    case kCtrlLeft:
    case kCtrlRight:
    case kCtrlEnd:
      // Moving the cursor or cutting the line ends insert mode, even when the key then has nothing
      // to move or cut.
      insert_ = false;
      break;
    default:
      return Outcome::Refused;
  }
  switch (scan) {
    case kLeft:
      if (position_ > 0) --position_;
      break;
    case kRight:
      // Right at the end of the line types a blank, so it is refused once the line is full.
      if (position_ == text_.size()) return Put(' ') ? Outcome::Taken : Outcome::Refused;
      ++position_;
      break;
    case kHome:
      position_ = 0;
      break;
    case kEnd:
      position_ = text_.size();
      break;
    case kCtrlLeft:
      position_ = PreviousWord();
      break;
    case kCtrlRight:
      position_ = NextWord();
      break;
    case kCtrlEnd:
      text_.erase(position_);
      break;
  }
  return Outcome::Taken;
}

bool LineEditor::Put(char ch) {
  // Overwriting keeps the length, so it still works on a full line; only growth meets the limit
  // below.
  if (!insert_ && position_ < text_.size()) {
    text_[position_++] = ch;
    return true;
  }
  if (text_.size() >= kMaxLength) return false;
  text_.insert(text_.begin() + static_cast<std::ptrdiff_t>(position_), ch);
  ++position_;
  return true;
}

void LineEditor::DeleteAt(std::size_t at) {
  // At the end of the text there is nothing to delete, and the key still counts as taken.
  if (at < text_.size()) text_.erase(at, 1);
}

// A word is a run of characters other than the blank.
std::size_t LineEditor::PreviousWord() const {
  // Blanks before the cursor are skipped first, then the word itself: in "CQ DX" position 5 goes
  // to 3, and 3 goes to 0.
  std::size_t at = position_;
  while (at > 0 && text_[at - 1] == ' ') --at;
  while (at > 0 && text_[at - 1] != ' ') --at;
  return at;
}

// Leaves the current word, then its blanks: in "CQ DX" position 0 goes to 3, and from there to the
// end, 5.
std::size_t LineEditor::NextWord() const {
  std::size_t at = position_;
  while (at < text_.size() && text_[at] != ' ') ++at;
  while (at < text_.size() && text_[at] == ' ') ++at;
  return at;
}

}  // namespace duv
