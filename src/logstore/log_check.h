// Whether a file the tools are told is the log can be one: a regular file (never a pipe or a
// device, opened without waiting), and its first bytes a record, not the start of an ADIF file, a
// picture or a document. The tools that write the log want whole records as well.
#pragma once

#include <string>

namespace duv {

struct LogCheck {
  bool missing = false;  // there is no file of that name
  // Why it cannot be the log, in words; empty when it can, is missing or cannot be opened at all.
  std::string refusal;
};

enum class TailRule { Counted, Refused };
// The logbook shows whatever bytes its log holds; the tools want its first bytes to be a record.
enum class Content { FirstIsARecord, Any };

// With TailRule::Refused, a size that is not a whole number of records is refused too.
LogCheck CheckLogFile(const std::string& path, TailRule tail, Content content = Content::FirstIsARecord);

// Whether 45 bytes can be the start of a log: no line ends (every text file and picture format has
// one near its start; no field of a record holds one), and no '<' before them.
bool CouldBeARecord(const char* bytes);

}  // namespace duv
