#include "adif/adi_parser.h"

#include <cstdio>
#include <variant>

#include "core/text.h"

namespace duv {
namespace {

constexpr std::size_t kNoHeader = std::string_view::npos;

// Field names are printable ASCII without blanks, commas, colons, angle brackets or braces.
bool IsNameByte(unsigned char c) {
  return c > ' ' && c < 127 && c != ',' && c != ':' && c != '<' && c != '>' && c != '{' && c != '}';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

struct Tag {
  enum Kind { kField, kEndOfRecord, kEndOfHeader } kind = kField;
  std::string name;        // upper case
  std::size_t length = 0;  // of the value that follows
  std::size_t end = 0;     // just after the '>'
};

// The tag whose '<' stands at `at`, or what is wrong with it.
std::variant<Tag, std::string> ReadTag(std::string_view bytes, std::size_t at) {
  auto shown_tag = [&](std::size_t upto) {
    std::string shown(1, '"');
    shown += Shown(bytes.substr(at, upto - at + 1), 30);
    shown += '"';
    return shown;
  };
  std::size_t i = at + 1;
  while (i < bytes.size() && IsNameByte(static_cast<unsigned char>(bytes[i]))) ++i;
  if (i >= bytes.size()) return "a tag with no closing '>': " + shown_tag(i);
  Tag tag;
  tag.name = UpperCase(bytes.substr(at + 1, i - at - 1));
  if (tag.name.empty()) return "a bad tag: " + shown_tag(i);
  if (bytes[i] == '>') {
    tag.end = i + 1;
    if (tag.name == "EOR")
      tag.kind = Tag::kEndOfRecord;
    else if (tag.name == "EOH")
      tag.kind = Tag::kEndOfHeader;
    else
      return "a bad tag, " + shown_tag(i) + " has no length";
    return tag;
  }
  if (bytes[i] != ':') return "a bad tag: " + shown_tag(i);
  const std::size_t digits = ++i;
  // Longer than any file could be: capped so it cannot wrap.
  constexpr std::size_t kCap = std::size_t{1} << 48;
  while (i < bytes.size() && IsDigit(bytes[i])) {
    if (tag.length < kCap) tag.length = tag.length * 10 + static_cast<std::size_t>(bytes[i] - '0');
    ++i;
  }
  if (i >= bytes.size()) return "a tag with no closing '>': " + shown_tag(bytes.size() - 1);
  if (i == digits) return "a bad tag, " + shown_tag(i) + " has no length";
  if (bytes[i] == ':') {  // the data type indicator, not needed to read the value
    const std::size_t type = ++i;
    while (i < bytes.size() && IsNameByte(static_cast<unsigned char>(bytes[i]))) ++i;
    if (i >= bytes.size()) return "a tag with no closing '>': " + shown_tag(bytes.size() - 1);
    if (i == type) return "a bad tag: " + shown_tag(i);
  }
  if (bytes[i] != '>') return "a bad tag: " + shown_tag(i);
  tag.end = i + 1;
  if (tag.length > bytes.size() - tag.end) {
    return "the length of " + tag.name + " (" + std::to_string(tag.length) +
           ") runs past the end of the file";
  }
  return tag;
}

// Reads the header when the file has one and gives the offset just after its <EOH>. Before <EOH>
// anything that is not a well-made tag is taken as comment text; an <EOR> first means there is no
// header at all.
std::size_t ReadHeader(std::string_view bytes, std::vector<AdiField>& fields) {
  std::size_t i = 0;
  while ((i = bytes.find('<', i)) != std::string_view::npos) {
    auto read = ReadTag(bytes, i);
    if (std::holds_alternative<std::string>(read)) {
      ++i;
      continue;
    }
    const Tag& tag = std::get<Tag>(read);
    if (tag.kind == Tag::kEndOfHeader) return tag.end;
    if (tag.kind == Tag::kEndOfRecord) break;
    fields.push_back({tag.name, std::string(bytes.substr(tag.end, tag.length)), i});
    i = tag.end + tag.length;
  }
  fields.clear();
  return kNoHeader;
}

}  // namespace

const AdiField* AdiRecord::Find(std::string_view name) const {
  for (const AdiField& field : fields) {
    if (field.name == name) return &field;
  }
  return nullptr;
}

AdiDocument ParseAdi(std::string_view bytes) {
  AdiDocument doc;
  std::size_t i = ReadHeader(bytes, doc.header);
  doc.has_header = i != kNoHeader;
  if (!doc.has_header) i = 0;

  AdiRecord record;
  record.number = 1;
  bool started = false;
  while ((i = bytes.find('<', i)) != std::string_view::npos) {
    auto read = ReadTag(bytes, i);
    if (auto* message = std::get_if<std::string>(&read)) {
      doc.problems.push_back({record.number, i, *message});
      return doc;
    }
    const Tag& tag = std::get<Tag>(read);
    if (!started) record.offset = i;
    started = true;
    if (tag.kind == Tag::kEndOfHeader) {
      doc.problems.push_back({record.number, i, "an <EOH> where a record was expected"});
      return doc;
    }
    if (tag.kind == Tag::kEndOfRecord) {
      doc.records.push_back(std::move(record));
      record = AdiRecord{};
      record.number = static_cast<long>(doc.records.size()) + 1;
      started = false;
      i = tag.end;
      continue;
    }
    record.fields.push_back({tag.name, std::string(bytes.substr(tag.end, tag.length)), i});
    i = tag.end + tag.length;
  }
  if (started)
    doc.problems.push_back(
        {record.number, record.offset, "the record has no <EOR> before the end of the file"});
  return doc;
}

std::string Shown(std::string_view value, std::size_t longest) {
  std::string text;
  const bool shortened = value.size() > longest;
  for (unsigned char c : value.substr(0, longest)) {
    if (c >= ' ' && c < 127) {
      text += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      text += hex;
    }
  }
  if (shortened) text += "...";
  return text;
}

}  // namespace duv
