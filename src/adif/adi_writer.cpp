/*
 * Builds ADI text as strings in memory and writes no file itself. The header's fields and every
 * record field go through DataSpecifier, so each length is the byte count of the value beside it.
 */
#include "adif/adi_writer.h"

#include <cstdio>

namespace duv {

std::string DataSpecifier(std::string_view name, std::string_view value) {
  // The name goes out as given, its case unchanged: "CALL" and "W1AW" give "<CALL:4>W1AW", and an
  // empty value gives "<CALL:0>".
  std::string text = "<";
  text += name;
  text += ':';
  text += std::to_string(value.size());
  text += '>';
  text += value;
  return text;
}

std::string HeaderText(const AdiHeader& header) {
  std::tm utc{};
  gmtime_r(&header.created, &utc);
  char stamp[32];
  // tm_year counts from 1900 and tm_mon from 0, so a `created` of 0 becomes "19700101 000000".
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d %02d%02d%02d", utc.tm_year + 1900, utc.tm_mon + 1,
                utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
  std::string text = "Contacts exported from the duvlog logbook\n";
  text += DataSpecifier("ADIF_VER", kAdifVersion) + "\n";
  text += DataSpecifier("PROGRAMID", kProgramId) + "\n";
  text += DataSpecifier("PROGRAMVERSION", header.program_version) + "\n";
  text += DataSpecifier("CREATED_TIMESTAMP", stamp) + "\n";
  text += "<EOH>\n";
  return text;
}

std::string RecordText(const std::vector<AdiField>& fields) {
  std::string text;
  for (const AdiField& field : fields) text += DataSpecifier(field.name, field.value) + " ";
  text += "<EOR>\n";
  return text;
}

}  // namespace duv
