#include "logstore/pending_records.h"

#include <fcntl.h>

#include <algorithm>

namespace duv {
namespace {

constexpr off_t kRecordBytes = static_cast<off_t>(kRecordSize);

}  // namespace

PendingRecords::PendingRecords(FileApi& files) : files_(files) { held_.reserve(kPendingBlockRecords); }

void PendingRecords::Add(const ContactRecord& record) {
  held_.push_back(record);
  if (spilling_ && held_.size() == kPendingBlockRecords) Spill();
}

void PendingRecords::Spill() {
  for (std::size_t i = 0; !spill_.IsOpen() && i < folders_.size(); ++i)
    spill_ = OwnedFd::Open(files_, folders_[i].c_str(), O_TMPFILE | O_RDWR, 0600);
  if (!spill_.IsOpen()) {
    spilling_ = false;
    return;
  }
  const char* bytes = reinterpret_cast<const char*>(held_.data());
  if (WriteAllAt(files_, spill_.get(), bytes, held_.size() * kRecordSize, spilled_ * kRecordBytes, true) !=
      0) {
    // What reached the file is read back from it; this block and the rest stay here.
    spilling_ = false;
    return;
  }
  spilled_ += static_cast<long long>(held_.size());
  held_.clear();
}

void PendingRecords::Clear() {
  spill_.Close();
  spilling_ = true;
  spilled_ = 0;
  handed_ = 0;
  held_handed_ = false;
  held_.clear();
  held_.shrink_to_fit();
  read_.clear();
  read_.shrink_to_fit();
}

int PendingRecords::Next(std::span<const ContactRecord>& block) {
  block = {};
  if (handed_ > 0 && !read_.empty()) {
    // The block handed over last has been taken: its room goes back to the file system, where it
    // can punch holes (best effort: where it cannot, the file keeps it until the import ends).
    const off_t from = (handed_ - static_cast<long long>(read_.size())) * kRecordBytes;
    (void)::fallocate(spill_.get(), FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, from,
                      static_cast<off_t>(read_.size()) * kRecordBytes);
  }
  if (handed_ < spilled_) {
    const auto want = static_cast<std::size_t>(std::min<long long>(spilled_ - handed_, kPendingBlockRecords));
    read_.resize(want);
    const Transfer read = spill_.ReadFullyAt(read_.data(), want * kRecordSize, handed_ * kRecordBytes);
    if (read.error != 0) return read.error;
    if (read.bytes != want * kRecordSize) return EIO;  // the file was shortened under us
    handed_ += static_cast<long long>(want);
    block = read_;
    return 0;
  }
  read_.clear();
  if (!held_handed_) {
    held_handed_ = true;
    block = held_;
  }
  return 0;
}

}  // namespace duv
