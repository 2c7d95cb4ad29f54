// Whether a file the tools are told is the log can be one: a regular file (never a pipe or a
// device, opened without waiting), and its first bytes a record, not the start of an ADIF file, a
// picture or a document. A piece of a record after the whole ones is what a writer killed in the
// middle of an append leaves: readers pass over it and the next append writes over it.
#pragma once

#include <string>

namespace duv {

struct LogCheck {
  bool missing = false;  // there is no file of that name
  // Why it cannot be the log, in words; empty when it can, is missing or cannot be opened at all.
  std::string refusal;
};

// The logbook shows whatever bytes its log holds; the tools want its first bytes to be a record.
enum class Content { FirstIsARecord, Any };

LogCheck CheckLogFile(const std::string& path, Content content = Content::FirstIsARecord);

// Whether 45 bytes can be the start of a log: no line ends (every text file and picture format has
// one near its start; no field of a record holds one), and no '<' before them.
bool CouldBeARecord(const char* bytes);

}  // namespace duv
