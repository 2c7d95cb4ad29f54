#include "adif/converted_records.h"

#include <pthread.h>
#include <signal.h>

#include <utility>

#include "core/cores.h"

namespace duv {
namespace {

// Records a batch holds: enough that handing one over costs nothing beside converting it, few
// enough that two of them stay a few MiB.
constexpr std::size_t kBatchRecords = 2048;

}  // namespace

bool ConvertedRecords::TwoCoresOrMore() { return CoresToRunOn() >= 2; }

ConvertedRecords::ConvertedRecords(AdiStream& stream, Zone zone, const MarkLetters& letters, bool threaded)
    : stream_(stream), zone_(zone), letters_(letters), threaded_(threaded) {
  if (!threaded_) return;
  // The signals go to the reading thread, which notes them and stops the import; the converting one
  // only converts.
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &before);
  worker_ = std::thread([this] { Work(); });
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

ConvertedRecords::~ConvertedRecords() {
  if (!worker_.joinable()) return;
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  worker_.join();
}

void ConvertedRecords::Work() {
  for (;;) {
    Batch* batch = nullptr;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return to_convert_ != nullptr || stopping_; });
      if (stopping_) return;
      batch = to_convert_;
    }
    std::exception_ptr failed;
    try {
      Convert(*batch);
    } catch (...) {
      failed = std::current_exception();
    }
    {
      const std::lock_guard lock(mutex_);
      to_convert_ = nullptr;
      if (failed) failed_ = failed;
    }
    changed_.notify_all();
  }
}

void ConvertedRecords::Read(Batch& batch) {
  batch.count = 0;
  if (ended_) return;
  if (batch.records.size() < kBatchRecords) {
    batch.records.resize(kBatchRecords);
    batch.positions.resize(kBatchRecords);
    batch.contacts.resize(kBatchRecords);
  }
  while (batch.count < kBatchRecords) {
    if (!stream_.Next(batch.records[batch.count])) {
      ended_ = true;
      return;
    }
    batch.positions[batch.count++] = stream_.position();
  }
}

void ConvertedRecords::Convert(Batch& batch) const {
  for (std::size_t i = 0; i < batch.count; ++i)
    batch.contacts[i] = ImportContact(batch.records[i], zone_, letters_);
}

void ConvertedRecords::Start(Batch& batch) {
  if (!threaded_) {
    Convert(batch);
    return;
  }
  {
    const std::lock_guard lock(mutex_);
    to_convert_ = &batch;
  }
  changed_.notify_all();
}

void ConvertedRecords::Wait() {
  if (!threaded_) return;
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return to_convert_ == nullptr; });
  if (failed_) std::rethrow_exception(std::exchange(failed_, nullptr));
}

bool ConvertedRecords::Next(ConvertedRecord& next) {
  if (!started_) {
    started_ = true;
    Read(batches_[0]);
    if (batches_[0].count == 0) return false;
    Start(batches_[0]);
    Read(batches_[1]);  // while the first is converted
    Wait();
    if (batches_[1].count > 0) Start(batches_[1]);
    handing_ = &batches_[0];
    handed_ = 0;
  }
  if (handing_ == nullptr) return false;
  while (handed_ == handing_->count) {
    // The batch handed out is done with: the next is read into it while the other is converted.
    Batch* other = handing_ == &batches_[0] ? &batches_[1] : &batches_[0];
    if (other->count == 0) return false;
    Read(*handing_);
    Wait();
    if (handing_->count > 0) Start(*handing_);
    handing_ = other;
    handed_ = 0;
  }
  next.contact = &handing_->contacts[handed_];
  next.position = handing_->positions[handed_];
  ++handed_;
  return true;
}

}  // namespace duv
