// The records an import means to add, held from its planning until its write: a block of them in
// memory, the rest in a file of their own that no folder names (made with O_TMPFILE, so it goes
// when the import ends, however it ends), so that an import of millions of contacts holds a MiB of
// them rather than all. The file is made beside the log, where its file system allows, else in the
// folder for temporary files; where neither can be made or written, the records from then on stay
// in memory, as many as there are.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "logstore/contact_record.h"
#include "logstore/file_api.h"
#include "logstore/owned_fd.h"
#include "logstore/page_aligned.h"

namespace duv {

// Records handed to an append a block at a time, in order.
class RecordBlocks {
 public:
  virtual ~RecordBlocks() = default;
  // The next block into `block`, empty at the end. 0, or the errno of a read that failed.
  virtual int Next(std::span<const ContactRecord>& block) = 0;
};

// One span handed over whole.
class SpanBlocks final : public RecordBlocks {
 public:
  explicit SpanBlocks(std::span<const ContactRecord> records) : records_(records) {}
  int Next(std::span<const ContactRecord>& block) override {
    block = records_;
    records_ = {};
    return 0;
  }

 private:
  std::span<const ContactRecord> records_;
};

// Records a block of the spill file holds: about a MiB.
inline constexpr std::size_t kPendingBlockRecords = std::size_t{1024} * 1024 / kRecordSize;

class PendingRecords final : public RecordBlocks {
 public:
  // The spill file is made on the first full block, in the first of `folders` that takes one,
  // through `files` (a test's may refuse it or fail its writes).
  explicit PendingRecords(FileApi& files = PosixFiles());
  void SpillInto(std::vector<std::string> folders) { folders_ = std::move(folders); }

  void Add(const ContactRecord& record);
  long long size() const { return spilled_ + static_cast<long long>(held_.size()); }
  long long spilled() const { return spilled_; }
  void Clear();

  // From the first record on, each block read back from the file, then those held in memory. A
  // block of the file handed over has its disk space given back (a hole punched) at the next call,
  // so the write that takes them into the log needs hardly more room than the records.
  int Next(std::span<const ContactRecord>& block) override;

 private:
  void Spill();

  FileApi& files_;
  std::vector<std::string> folders_;
  OwnedFd spill_;
  bool spilling_ = true;  // false once the file could not be made or written
  long long spilled_ = 0;
  PageVector<ContactRecord> held_;  // after the spilled ones
  // The reading back.
  long long handed_ = 0;  // spilled records handed over
  bool held_handed_ = false;
  PageVector<ContactRecord> read_;
};

}  // namespace duv
