/*
 * Lists the paths a run reads and throws when the place it would write to is one of them. The log
 * has a failure of its own, picked by comparing the path found with the command's.
 */
#include "duvlog_adif/run_files.h"

#include <unistd.h>

#include <cstdlib>

#include "core/fatal_error.h"
#include "core/file_identity.h"
#include "logstore/log_check.h"
#include "settings/settings_file.h"

namespace duv {

std::vector<std::string> FilesTheRunReads(const CommandLine& command) {
  std::vector<std::string> files{command.log};
  // An empty name means no input file and stays off the list.
  if (!command.input.empty()) files.push_back(command.input);
  if (const auto settings = SettingsPath()) files.push_back(settings->string());
  for (const char* name : {"cty.dat", "cty.csv"})
    files.push_back(CountryFilePath(command.country_folders, name).string());
  return files;
}

void RefuseOutputOverWhatIsRead(const CommandLine& command, const std::string& output) {
  const std::vector<std::string> read = FilesTheRunReads(command);
  if (const auto over = ReadFileAt(output, read)) {
    if (*over == command.log) throw FatalError(Failure::ExportOverTheLog, output, "");
    throw FatalError(Failure::OverWhatIsRead, output, *over);
  }
}

void RefuseUnsafeFiles(const CommandLine& command) {
  // Standard output has no name in the command (a shell's ">> record.dat" opened it), so it is
  // looked up by its descriptor.
  if (const auto over = ReadFileBehind(STDOUT_FILENO, FilesTheRunReads(command))) {
    if (*over == command.log) throw FatalError(Failure::OutputIsTheLog, "standard output", "");
    throw FatalError(Failure::OverWhatIsRead, "standard output", *over);
  }
  const LogCheck log = CheckLogFile(command.log);
  if (!log.refusal.empty()) throw FatalError(Failure::NotALog, command.log, log.refusal);
}

}  // namespace duv
