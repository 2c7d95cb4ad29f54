// An ADI file's records read and converted to contacts (ImportContact) a batch at a time: the
// converting on a thread of its own while the caller reads the next batch and plans the last, so
// that on two cores an import takes about the time of the larger half. With one core to run on, each
// batch is converted where it was read. Either way the contacts come in the file's order, each once,
// and the reading stops where the stream stops.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "adif/adi_parser.h"
#include "adif/contact_import.h"

namespace duv {

struct ConvertedRecord {
  const ImportedContact* contact = nullptr;
  std::size_t position = 0;  // how far into the file the reading had come after this record
};

class ConvertedRecords {
 public:
  // `threaded`: false converts each batch where it was read.
  ConvertedRecords(AdiStream& stream, Zone zone, const MarkLetters& letters, bool threaded);
  ~ConvertedRecords();
  ConvertedRecords(const ConvertedRecords&) = delete;
  ConvertedRecords& operator=(const ConvertedRecords&) = delete;

  // The next contact, in the file's order; false at the end of the records (the stream's stop() then
  // says whether a malformed tag ended them). A contact stays valid until the next call. Whatever the
  // converting threw is thrown here.
  bool Next(ConvertedRecord& next);

  // Whether more than one core is there to run on.
  static bool TwoCoresOrMore();

 private:
  struct Batch {
    std::vector<AdiRecord> records;  // storage reused from batch to batch
    std::vector<std::size_t> positions;
    std::vector<ImportedContact> contacts;
    std::size_t count = 0;
  };
  // Reads the next batch from the stream into `batch`.
  void Read(Batch& batch);
  void Convert(Batch& batch) const;
  // Hands `batch` to the thread (or converts it here), and waits for the one handed before.
  void Start(Batch& batch);
  void Wait();
  void Work();

  AdiStream& stream_;
  Zone zone_;
  MarkLetters letters_;
  bool threaded_;
  Batch batches_[2];
  Batch* handing_ = nullptr;  // the converted batch whose contacts Next hands out
  std::size_t handed_ = 0;
  bool started_ = false;
  bool ended_ = false;  // the stream has no more records

  std::mutex mutex_;
  std::condition_variable changed_;
  Batch* to_convert_ = nullptr;  // under mutex_: the batch the thread is to convert, or converts
  bool stopping_ = false;
  std::exception_ptr failed_;
  std::thread worker_;  // last: starts once everything above is in place
};

}  // namespace duv
