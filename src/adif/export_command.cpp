// duvlog-adif export: the log, read without its lock, written as ADI text.
#include <sys/stat.h>

#include <fstream>
#include <ostream>

#include "adif/adif_command.h"
#include "adif/log_export.h"
#include "logstore/log_snapshot.h"
#include "version.h"

namespace duv {
namespace {

// An empty name or "-" means standard output. The flush comes before the test, so that a failure
// to write what was still buffered is seen.
bool WriteOut(const CommandLine& command, const std::string& text, std::ostream& out, std::ostream& err) {
  if (command.output.empty() || command.output == "-") {
    out << text;
    out.flush();
    if (out) return true;
    err << "duvlog-adif: the export could not be written to standard output\n";
    return false;
  }
  std::ofstream file(command.output, std::ios::binary | std::ios::trunc);
  if (file) file.write(text.data(), static_cast<std::streamsize>(text.size()));
  // Closing writes the last buffered bytes and may fail, so it comes before success is decided.
  // The test below also catches a file that could not be opened.
  if (file) file.close();
  if (file) return true;
  err << "duvlog-adif: the export could not be written to " << command.output << "\n";
  return false;
}

// -o naming the log (by any path) would empty it before a byte of the export is written.
bool WouldWriteOverTheLog(const CommandLine& command) {
  if (command.output.empty() || command.output == "-") return false;
  struct stat log {
  }, output{};
  // stat follows symbolic links, and device and inode together name one file, so links of either
  // kind are recognised. An output that does not exist yet fails here and cannot be the log.
  if (::stat(command.log.c_str(), &log) != 0 || ::stat(command.output.c_str(), &output) != 0) return false;
  return log.st_dev == output.st_dev && log.st_ino == output.st_ino;
}

}  // namespace

// Reports go to `err` alone, since `out` may be carrying the ADI text.
int ExportCommand(const CommandLine& command, std::time_t now, std::ostream& out, std::ostream& err) {
  if (WouldWriteOverTheLog(command)) {
    err << "duvlog-adif: " << command.output << " is the log itself; the export was not written\n";
    return adif_exit::kFailed;
  }
  const LogSnapshot log = ReadLogSnapshot(command.log, false);
  const LogExport exported = ExportLog(log.records, command.zone, {kVersion, now});
  if (!WriteOut(command, exported.text, out, err)) return adif_exit::kFailed;

  // Stray bytes at the log's end count as incomplete even when every field was written.
  const bool complete = exported.left_out.empty() && log.stray_bytes == 0;
  if (!exported.left_out.empty()) {
    err << "duvlog-adif: left out of the export, the rest of each record written:\n"
        << LeftOutReport(exported);
  }
  if (log.stray_bytes > 0) {
    err << "duvlog-adif: the last " << log.stray_bytes << " bytes of " << command.log
        << " are less than a whole record and were not exported\n";
  }
  err << "duvlog-adif: exported " << exported.contacts << (exported.contacts == 1 ? " contact" : " contacts");
  if (!complete)
    err << ", " << exported.left_out.size() << (exported.left_out.size() == 1 ? " field" : " fields")
        << " left out";
  err << "\n";
  // kLeftOut still means that the export was written, unlike kFailed.
  return complete ? adif_exit::kDone : adif_exit::kLeftOut;
}

}  // namespace duv
