// A small country file and a log with known award answers, shared by the award tests.
#pragma once

#include <string>
#include <vector>

#include "country/country_table.h"
#include "logstore/contact_record.h"
#include "support/test_station.h"

namespace duv::testing {

// The first text is in the form of cty.dat, the second in that of cty.csv, which supplies the DXCC
// numbers. Beta Isle is starred and shares number 230 with Betaland, so the four entities make
// only three for the award counts.
inline CountryTable FixtureCountries() {
  return CountryTable::Parse(
      "Alphaland:  05: 08: NA: 37.60: 91.87: 5.0: K:\n  K,N,W;\n"
      "Betaland:   14: 28: EU: 51.00: -10.00: -1.0: DL:\n  DL;\n"
      "Beta Isle:  15: 28: EU: 37.50: -14.00: -1.0: *DL9:\n  DL9;\n"
      "Gammaland:  08: 11: NA: 20.00: 75.00: 5.0: KG4:\n  KG4;\n",
      "K,Alphaland,291,NA,5,8,1,2,3,K;\nDL,Betaland,230,EU,14,28,1,2,3,DL;\n"
      "*DL9,Beta Isle,230,EU,15,28,1,2,3,DL9;\nKG4,Gammaland,105,NA,8,11,1,2,3,KG4;\n");
}

inline ContactRecord Contact(const char* call, const char* grid, const char* mhz, const char* mode,
                             const char* mark, const char* date = "03-05-1994",
                             const char* time = "12:00:00") {
  ContactRecord record;
  // RecordBytes takes the date and time ahead of the MHz, unlike this helper, so the arguments
  // change places here.
  const std::string bytes = RecordBytes(call, grid, date, time, mhz, mode, mark);
  // The copy stops at the size of the record, so a longer string cannot write past it.
  bytes.copy(reinterpret_cast<char*>(&record), sizeof record);
  return record;
}

// Card Y, LoTW L, eQSL E (worked only), N not confirmed.
inline std::vector<ContactRecord> FixtureLog() {
  // Tests name these contacts by position, counted from 1, and compare whole tables. Adding,
  // moving or changing one alters their expected numbers.
  return {
      Contact("W1AW", "FN31", "14.070", "CW", "Y", "03-05-1994", "23:30:00"),
      Contact("K1ABC", "FN42", "50.125", "USB", "L"),
      Contact("DL1ABC", "JO62", "50.313", "FT8", "E"),
      Contact("DL9XX", "JN61", "144.174", "FT8", "N"),  // Beta Isle counts as Betaland
      Contact("DL1ABC", "JO62", "50.200", "CW", "Y"),
      Contact("KG4AB", "FK29", "", "SSB", "E"),
      Contact("W1AW/MM", "FN31", "14.074", "FT8", "Y"),
      Contact("K2XYZ", "XX99", "7.074", "FT8", "N"),
      Contact("K3ABC", "FN", "7.074", "XYZ", "N", "12-31-2021", "22:00:00"),
      Contact("dl2abc", "jo62a", "50.1", "ft8", "y"),
  };
}

}  // namespace duv::testing
