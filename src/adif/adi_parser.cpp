#include "adif/adi_parser.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "core/text.h"

namespace duv {
namespace {

constexpr std::size_t kNone = std::string_view::npos;
// What the window reads at a time.
constexpr std::size_t kBlock = std::size_t{256} * 1024;
// A tag is its name, length and type: anything longer is no tag.
constexpr std::size_t kLongestTag = 4096;
// Header fields kept: a "header" that runs on without an <EOH> must not grow without bound.
constexpr std::size_t kMostHeaderFields = 1000;
// Markers kept, the first of each name inside and between records: as bounded.
constexpr std::size_t kMostMarkers = 100;

// Field names are printable ASCII without blanks, commas, colons, angle brackets or braces.
bool IsNameByte(unsigned char c) {
  return c > ' ' && c < 127 && c != ',' && c != ':' && c != '<' && c != '>' && c != '{' && c != '}';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsBlankOrLineEnd(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

struct Tag {
  enum Kind { kField, kEndOfRecord, kEndOfHeader, kMarker } kind = kField;
  std::string name;        // upper case
  std::size_t length = 0;  // of the value that follows
  std::size_t end = 0;     // just after the '>'
};

}  // namespace

// The file's bytes from some offset on: read a block at a time, the part before the record being
// read dropped, so it holds one record and a block whatever the file's size.
class AdiStream::Window {
 public:
  explicit Window(ByteSource& source) : source_(source), size_(source.Size()) {}

  std::size_t size() const { return size_; }

  // The bytes from `at` (never before what was forgotten) on: `n` of them, or fewer where the
  // file ends.
  std::string_view View(std::size_t at, std::size_t n) {
    if (at >= size_) return {};
    const std::size_t want = std::min(n, size_ - at);
    while (base_ + buffer_.size() < at + want && Fill()) {
    }
    const std::size_t from = at - base_;
    if (from >= buffer_.size()) return {};
    return std::string_view(buffer_).substr(from, std::min(want, buffer_.size() - from));
  }

  // Nothing before `at` is read again.
  void Forget(std::size_t at) {
    if (at <= base_) return;
    const std::size_t drop = std::min(at - base_, buffer_.size());
    if (drop < kBlock && drop * 2 < buffer_.size()) return;  // moved rarely, in large steps
    buffer_.erase(0, drop);
    base_ += drop;
  }

  // Where the next `c` at or after `from` stands, or kNone.
  std::size_t Find(char c, std::size_t from) {
    for (;;) {
      const std::string_view bytes = View(from, kBlock);
      if (bytes.empty()) return kNone;
      if (const std::size_t i = bytes.find(c); i != kNone) return from + i;
      from += bytes.size();
      Forget(from);
    }
  }

  void Rewind() {
    source_.Rewind();
    buffer_.clear();
    base_ = 0;
    read_ = 0;
  }

 private:
  bool Fill() {
    if (read_ >= size_) return false;
    const std::size_t held = buffer_.size();
    const std::size_t want = std::min(kBlock, size_ - read_);
    buffer_.resize(held + want);
    const std::size_t got = source_.Read(buffer_.data() + held, want);
    buffer_.resize(held + got);
    read_ += got;
    if (got == 0) size_ = read_;  // shorter than it was when the reading began
    return got > 0;
  }

  ByteSource& source_;
  std::size_t size_;
  std::string buffer_;  // the file's bytes from base_ on
  std::size_t base_ = 0;
  std::size_t read_ = 0;
};

namespace {

using Window = AdiStream::Window;

// Only blanks and line ends from `from` to the next tag or the end of the file.
bool OnlyBlanksUpToTheNextTag(Window& window, std::size_t from) {
  for (;;) {
    const std::string_view bytes = window.View(from, kLongestTag);
    if (bytes.empty()) return true;
    for (char c : bytes) {
      if (c == '<') return true;
      if (!IsBlankOrLineEnd(c)) return false;
    }
    from += bytes.size();
  }
}

// The tag whose '<' stands at `at` into `tag` (its name's storage reused), or what is wrong with it.
std::optional<std::string> ReadTag(Window& window, std::size_t at, Tag& tag) {
  const std::string_view bytes = window.View(at, kLongestTag);
  // Cut by the end of the file, or by the longest a tag may be.
  const bool file_ends = at + bytes.size() >= window.size();
  auto shown_tag = [&](std::size_t upto) {
    std::string shown(1, '"');
    shown += Shown(bytes.substr(0, upto + 1), 30);
    shown += '"';
    return shown;
  };
  auto unclosed = [&](std::size_t upto) {
    if (file_ends) return "a tag with no closing '>': " + shown_tag(upto);
    return "a bad tag: " + shown_tag(upto);
  };
  std::size_t i = 1;
  while (i < bytes.size() && IsNameByte(static_cast<unsigned char>(bytes[i]))) ++i;
  if (i >= bytes.size()) return unclosed(i);
  tag.kind = Tag::kField;
  tag.length = 0;
  tag.name.assign(bytes.substr(1, i - 1));
  for (char& c : tag.name) c = UpperByte(c);
  if (tag.name.empty()) return "a bad tag: " + shown_tag(i);
  if (bytes[i] == '>') {
    tag.end = at + i + 1;
    if (tag.name == "EOR")
      tag.kind = Tag::kEndOfRecord;
    else if (tag.name == "EOH")
      tag.kind = Tag::kEndOfHeader;
    else {
      // Shown before the window reads on, which may move the bytes `bytes` views.
      const std::string shown = shown_tag(i);
      if (!OnlyBlanksUpToTheNextTag(window, tag.end)) return "a bad tag, " + shown + " has no length";
      tag.kind = Tag::kMarker;
    }
    return std::nullopt;
  }
  if (bytes[i] != ':') return "a bad tag: " + shown_tag(i);
  const std::size_t digits = ++i;
  // Longer than any file could be: capped so it cannot wrap, and named as the file wrote it.
  constexpr std::size_t kCap = std::size_t{1} << 48;
  while (i < bytes.size() && IsDigit(bytes[i])) {
    if (tag.length < kCap) tag.length = tag.length * 10 + static_cast<std::size_t>(bytes[i] - '0');
    ++i;
  }
  if (i >= bytes.size()) return unclosed(bytes.size() - 1);
  if (i == digits) return "a bad tag, " + shown_tag(i) + " has no length";
  const std::string_view claimed = bytes.substr(digits, i - digits);
  if (bytes[i] == ':') {  // the data type indicator, not needed to read the value
    const std::size_t type = ++i;
    while (i < bytes.size() && IsNameByte(static_cast<unsigned char>(bytes[i]))) ++i;
    if (i >= bytes.size()) return unclosed(bytes.size() - 1);
    if (i == type) return "a bad tag: " + shown_tag(i);
  }
  if (bytes[i] != '>') return "a bad tag: " + shown_tag(i);
  tag.end = at + i + 1;
  if (tag.length > window.size() - tag.end) {
    std::string_view number = claimed.substr(std::min(claimed.find_first_not_of('0'), claimed.size() - 1));
    return "the length of " + tag.name + " (" + std::string(number) + ") runs past the end of the file";
  }
  return std::nullopt;
}

// The tag's value into `field`: whole up to kLongestHeldValue bytes, and beyond that its first
// bytes, still whole when only blanks and line ends follow them.
void ReadValue(Window& window, const Tag& tag, std::size_t at, AdiField& field) {
  field.name = tag.name;
  field.offset = at;
  field.value.assign(window.View(tag.end, std::min(tag.length, kLongestHeldValue)));
  field.whole = true;
  const std::size_t end = tag.end + tag.length;
  // The rest is read a block at a time and let go: a value of any length costs a block, not itself.
  for (std::size_t from = tag.end + field.value.size(); from < end;) {
    const std::string_view rest = window.View(from, std::min(kBlock, end - from));
    if (rest.empty()) break;
    field.whole = field.whole && std::all_of(rest.begin(), rest.end(), IsBlankOrLineEnd);
    from += rest.size();
    window.Forget(from);
  }
}

}  // namespace

std::size_t TextSource::Read(char* to, std::size_t size) {
  const std::size_t n = std::min(size, text_.size() - at_);
  std::memcpy(to, text_.data() + at_, n);
  at_ += n;
  return n;
}

const AdiField* AdiRecord::Find(std::string_view name) const {
  for (const AdiField& field : fields) {
    if (field.name == name) return &field;
  }
  return nullptr;
}

AdiStream::AdiStream(ByteSource& source) : window_(std::make_unique<Window>(source)) {
  has_header_ = ReadHeader();
  if (!has_header_) {
    header_.clear();
    window_->Rewind();
    at_ = 0;
  }
}

AdiStream::~AdiStream() = default;

std::size_t AdiStream::position() const { return at_; }
std::size_t AdiStream::size() const { return window_->size(); }

// Reads the header when the file has one and leaves at_ just after its <EOH>. Before <EOH> anything
// that is not a well-made tag is taken as comment text; an <EOR> first means there is no header.
bool AdiStream::ReadHeader() {
  Window& window = *window_;
  std::size_t i = 0;
  AdiField field;
  Tag tag;
  while ((i = window.Find('<', i)) != kNone) {
    if (ReadTag(window, i, tag)) {
      ++i;
      continue;
    }
    if (tag.kind == Tag::kEndOfHeader) {
      at_ = tag.end;
      return true;
    }
    if (tag.kind == Tag::kEndOfRecord) return false;
    if (tag.kind == Tag::kMarker) {
      i = tag.end;
      continue;
    }
    ReadValue(window, tag, i, field);
    if (header_.size() < kMostHeaderFields) header_.push_back(field);
    i = tag.end + tag.length;
  }
  return false;
}

void AdiStream::Stop(long record, std::size_t offset, std::string message) {
  stop_ = AdiProblem{record, offset, std::move(message)};
  at_ = window_->size();
}

bool AdiStream::Next(AdiRecord& record) {
  if (stop_) return false;
  Window& window = *window_;
  window.Forget(at_);
  record.number = next_number_;
  record.offset = 0;
  std::size_t used = 0;  // fields of `record` filled; the rest keep their storage for the next
  bool started = false;
  std::size_t i = at_;
  Tag tag;
  while ((i = window.Find('<', i)) != kNone) {
    if (auto message = ReadTag(window, i, tag)) {
      Stop(record.number, i, std::move(*message));
      return false;
    }
    if (tag.kind == Tag::kMarker) {
      const bool inside = used > 0;
      const bool known = std::any_of(markers_.begin(), markers_.end(), [&](const AdiMarker& m) {
        return m.name == tag.name && m.inside_record == inside;
      });
      if (!known && markers_.size() < kMostMarkers) markers_.push_back({tag.name, record.number, i, inside});
      i = tag.end;
      continue;
    }
    if (!started) record.offset = i;
    started = true;
    if (tag.kind == Tag::kEndOfHeader) {
      Stop(record.number, i, "an <EOH> where a record was expected");
      return false;
    }
    if (tag.kind == Tag::kEndOfRecord) {
      record.fields.resize(used);
      at_ = tag.end;
      ++next_number_;
      return true;
    }
    if (used == kMostFieldsARecord) {
      Stop(record.number, record.offset,
           "the record has more than " + std::to_string(kMostFieldsARecord) +
               " fields, more than any contact");
      return false;
    }
    if (used == record.fields.size()) record.fields.emplace_back();
    ReadValue(window, tag, i, record.fields[used++]);
    i = tag.end + tag.length;
  }
  record.fields.resize(used);
  if (started) {
    Stop(record.number, record.offset, "the record has no <EOR> before the end of the file");
    return false;
  }
  at_ = window.size();
  return false;
}

AdiDocument ReadAdiDocument(ByteSource& source) {
  AdiStream stream(source);
  AdiDocument doc;
  doc.has_header = stream.has_header();
  doc.header = stream.header();
  AdiRecord record;
  while (stream.Next(record)) doc.records.push_back(record);
  if (stream.stop()) doc.problems.push_back(*stream.stop());
  doc.markers = stream.markers();
  return doc;
}

AdiDocument ParseAdi(std::string_view bytes) {
  TextSource source(bytes);
  return ReadAdiDocument(source);
}

std::string MarkersPassedOver(const std::vector<AdiMarker>& markers) {
  // As every list the tools print: twenty lines, then how many more.
  constexpr std::size_t kMostLines = 20;
  std::string text;
  std::size_t lines = 0;
  for (const AdiMarker& marker : markers) {
    if (!marker.inside_record || lines++ >= kMostLines) continue;
    text += "A tag without a length inside a record was passed over: <" + Shown(marker.name) +
            "> (first in record " + std::to_string(marker.record) + ")\n";
  }
  if (lines > kMostLines) text += "  and " + std::to_string(lines - kMostLines) + " more such tags\n";
  return text;
}

}  // namespace duv
