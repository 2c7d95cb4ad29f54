// A field of a run of records compared with a key: a scan hands over the whole records as they lie
// in the block read from the file (45 bytes each, record 0 first) and gets back the first record
// that answers, instead of copying each record out and comparing it by a library call. A prefix is
// compared as one or two machine words, a key anywhere in the callsign at all its places at once.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "logstore/contact_record.h"
#include "logstore/record_fields.h"

namespace duv {

// The field begins with the key: the field's first characters, as many as the key has, blanks
// included. A key longer than the field never matches; the empty key matches every record.
class FieldPrefix {
 public:
  FieldPrefix(const RecordField& field, std::string_view key);

  bool In(const char* record) const {
    switch (kind_) {
      case Kind::Always:
        return true;
      case Kind::Never:
        return false;
      case Kind::Words:
        return WordsMatch(record);
      case Kind::Bytes:
        break;
    }
    return std::memcmp(record + offset_, key_.data(), key_.size()) == 0;
  }
  // The first record of the run that matches (`matching`) or does not; the run's record count when
  // there is none.
  std::size_t First(std::string_view run, bool matching) const;

 private:
  enum class Kind { Always, Never, Words, Bytes };

  // The key as one or two words, each with the mask of the bytes it holds.
  bool WordsMatch(const char* record) const {
    std::uint64_t word = 0;
    std::memcpy(&word, record + offset_, sizeof word);
    if (((word ^ word_[0]) & mask_[0]) != 0) return false;
    if (mask_[1] == 0) return true;
    std::memcpy(&word, record + offset_ + sizeof word, sizeof word);
    return ((word ^ word_[1]) & mask_[1]) == 0;
  }

  Kind kind_;
  std::size_t offset_;
  std::string key_;
  std::array<std::uint64_t, 2> word_{};
  std::array<std::uint64_t, 2> mask_{};
};

// The key anywhere in the field: at some position from which all of it lies inside the field, the
// field's trailing blanks included. The empty key is in every record; one longer than the field in
// none.
class FieldHolds {
 public:
  FieldHolds(const RecordField& field, std::string_view key);

  bool In(const char* record) const;
  // The first record of the run that holds the key; the run's record count when none does.
  std::size_t First(std::string_view run) const;

 private:
  std::size_t offset_;
  std::size_t width_;
  std::string key_;
};

}  // namespace duv
