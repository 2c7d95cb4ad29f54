// Reads ADI text as other loggers write it: an optional header ended by <EOH>, records of
// <NAME:length[:type]>value fields ended by <EOR>, names and markers in any case, anything between
// fields (line ends, blanks, comments) ignored. Structure only: no field's meaning is looked at.
//
// The text is read as a stream, record by record, through a window of its bytes: what a reader holds
// at any time is one record and a block of the file, however long the file.
//
// A tag without a length (a QSL service's <APP_LoTW_EOF>) is kept as a marker, unless text follows
// it: <CALL>W1AW is a field whose length is missing, and stops the reading.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "adif/adi_field.h"
#include "core/text.h"

namespace duv {

struct AdiRecord {
  long number = 0;         // counted from 1 after the header
  std::size_t offset = 0;  // where its first field (or its <EOR>) begins
  std::vector<AdiField> fields;

  // The first field of that (upper-case) name, or null.
  const AdiField* Find(std::string_view name) const;
};

// What is wrong with the file or one of its records; record 0 is the header.
struct AdiProblem {
  long record = 0;
  std::size_t offset = 0;
  std::string message;
};

// A tag without a length after the header, such as <APP_LoTW_EOF>.
struct AdiMarker {
  std::string name;            // upper case
  long record = 0;             // the record it stands in or before, counted as AdiRecord::number
  std::size_t offset = 0;      // of its '<'
  bool inside_record = false;  // a field of that record came before it
};

// Where the bytes come from: a file, or text in memory.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // How many bytes the source holds; nothing past them is read.
  virtual std::size_t Size() const = 0;
  // Up to `size` bytes into `to`; 0 only at the end. A source that cannot read throws.
  virtual std::size_t Read(char* to, std::size_t size) = 0;
  // Back to the first byte.
  virtual void Rewind() = 0;
};

class TextSource final : public ByteSource {
 public:
  explicit TextSource(std::string_view text) : text_(text) {}
  std::size_t Size() const override { return text_.size(); }
  std::size_t Read(char* to, std::size_t size) override;
  void Rewind() override { at_ = 0; }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

// The longest value a field keeps whole: a longer one keeps its first bytes, and is still whole when
// only blanks and line ends follow them.
inline constexpr std::size_t kLongestHeldValue = std::size_t{64} * 1024;

// The most fields a record (or the header) may have: ADIF defines a few hundred, so a record with
// more is no contact, and is refused rather than held.
inline constexpr std::size_t kMostFieldsARecord = 4096;

class AdiStream {
 public:
  // Reads the header, when the file has one.
  explicit AdiStream(ByteSource& source);
  ~AdiStream();
  AdiStream(const AdiStream&) = delete;
  AdiStream& operator=(const AdiStream&) = delete;

  bool has_header() const { return has_header_; }
  const std::vector<AdiField>& header() const { return header_; }

  // The next record into `record` (its storage reused); false at the end of the file, or when a
  // malformed tag or a length past the end stopped the reading: nothing after it can be trusted.
  bool Next(AdiRecord& record);
  const std::optional<AdiProblem>& stop() const { return stop_; }
  // The markers met so far: the first of each name inside a record, and the first between records.
  const std::vector<AdiMarker>& markers() const { return markers_; }

  // How far into the file the reading has come, and the file's size.
  std::size_t position() const;
  std::size_t size() const;

  class Window;  // the bytes being read, defined with the reading

 private:
  bool ReadHeader();
  void Stop(long record, std::size_t offset, std::string message);

  std::unique_ptr<Window> window_;
  bool has_header_ = false;
  std::vector<AdiField> header_;
  std::size_t at_ = 0;  // where the next record's reading starts
  long next_number_ = 1;
  std::optional<AdiProblem> stop_;
  std::vector<AdiMarker> markers_;
};

// The whole text at once, for a short text or a test.
struct AdiDocument {
  bool has_header = false;
  std::vector<AdiField> header;
  std::vector<AdiRecord> records;
  std::vector<AdiProblem> problems;  // the one that stopped the reading, if any
  std::vector<AdiMarker> markers;
};

AdiDocument ParseAdi(std::string_view bytes);
// The whole of a source at once, every record held.
AdiDocument ReadAdiDocument(ByteSource& source);

// One line for each name of a tag without a length met inside a record, where the record's fields
// may have lost one: "A tag without a length inside a record was passed over: <X> (first in record 2)".
std::string MarkersPassedOver(const std::vector<AdiMarker>& markers);

}  // namespace duv
