// The line editor behind PromptLine: the typed line, the typing position and the insert flag, and
// what each key does to them. It knows no screen; PromptLine shows the result after every key.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace duv {

class LineEditor {
 public:
  static constexpr std::size_t kMaxLength = 255;

  enum class Outcome {
    Taken,    // the key did its work (possibly none, e.g. Left at the start)
    Refused,  // answer with the bell; anything the key managed before that stays
    Entered,  // Enter: the line is done
    Break,    // Ctrl+C or Ctrl+Break
  };

  LineEditor() = default;
  // A line that starts out as if `typed` had been typed into an empty one: its characters in the
  // line (control characters left out, at most kMaxLength), the cursor after them.
  explicit LineEditor(std::string_view typed);

  // `key` is a key text: one byte, or a zero byte and a scan code.
  Outcome Apply(std::string_view key);

  const std::string& text() const { return text_; }
  std::size_t position() const { return position_; }
  bool insert_mode() const { return insert_; }

 private:
  Outcome ApplyOrdinary(unsigned char ch);
  Outcome ApplyExtended(unsigned char scan);
  // Types one character in the current mode; false when the line is full and would grow.
  bool Put(char ch);
  void DeleteAt(std::size_t at);
  std::size_t PreviousWord() const;
  std::size_t NextWord() const;

  std::string text_;
  std::size_t position_ = 0;  // 0 to text_.size()
  bool insert_ = false;
};

}  // namespace duv
