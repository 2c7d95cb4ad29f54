// The files a run of duvlog-adif reads, and the refusals that keep its writes off them: no output,
// standard output included, may be the log, the file read, the settings file or a country file,
// whatever path names it; and the log must be a log.
#pragma once

#include <string>
#include <vector>

#include "duvlog_adif/adif_command.h"

namespace duv {

std::vector<std::string> FilesTheRunReads(const CommandLine& command);

// Throws FatalError when standard output is one of the files the run reads, or when --log names a
// file that cannot be a log (for the commands that write it, one cut short included).
void RefuseUnsafeFiles(const CommandLine& command);

// Throws FatalError when `output` is one of the files the run reads.
void RefuseOutputOverWhatIsRead(const CommandLine& command, const std::string& output);

}  // namespace duv
