// Logs of a given size for the benchmarks, and a whole station on the headless devices.
#pragma once

#include <filesystem>
#include <string>

#include "context/context.h"
#include "logstore/log_store.h"
#include "logstore/page_aligned.h"
#include "screen/console.h"
#include "screen/printer_stream.h"
#include "support/headless_machine.h"

namespace duv::bench {

// A record.dat of `records` varied contacts in a scratch directory, made once per size per run.
std::filesystem::path LogOfSize(long long records);

struct BenchStation : HeadlessMachine {
  explicit BenchStation(const std::filesystem::path& log);
  // The log store's read-ahead block made from `block_memory`.
  BenchStation(const std::filesystem::path& log, RawMemory& block_memory);
  LogStore log;
  PrinterStream printer{printer_device};
  Context ctx{console, log, printer};
};

// The process's peak resident memory so far, in KiB.
long PeakResidentKiB();

}  // namespace duv::bench
