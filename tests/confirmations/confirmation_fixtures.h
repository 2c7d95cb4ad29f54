// The files QSL services hand out, written here from the fields their documentation names: a LoTW
// report (its text header, APP_LoTW_ fields, QSL_RCVD and QSLRDATE, the closing <APP_LoTW_EOF>),
// an eQSL inbox (the other station's QSL_SENT Y via E) and another logger's export.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace duv::testing {

// "<NAME:length>value".
inline std::string Adi(std::string_view name, std::string_view value) {
  std::string field(1, '<');
  field.append(name).append(":").append(std::to_string(value.size())).append(">").append(value);
  return field;
}

struct Qsl {
  std::string call, band, freq, mode, submode, date, time;
};

// One LoTW report record; `received` is N for a contact uploaded by both sides but not matched.
inline std::string LotwRecord(const Qsl& q, const char* mode_group, const char* received = "Y") {
  std::string r = "\n" + Adi("APP_LoTW_OWNCALL", "W9XX") + "\n" + Adi("STATION_CALLSIGN", "W9XX") + "\n" +
                  Adi("CALL", q.call) + "\n" + Adi("BAND", q.band) + "\n";
  if (!q.freq.empty()) r += Adi("FREQ", q.freq) + "\n";
  r += Adi("MODE", q.mode) + "\n";
  if (!q.submode.empty()) r += Adi("SUBMODE", q.submode) + "\n";
  r += Adi("APP_LoTW_MODEGROUP", mode_group) + "\n" + Adi("QSO_DATE", q.date) + "\n" +
       Adi("TIME_ON", q.time) + "\n" +
       Adi("APP_LoTW_QSO_TIMESTAMP", q.date.substr(0, 4) + "-" + q.date.substr(4, 2) + "-" +
                                         q.date.substr(6, 2) + "T" + q.time.substr(0, 2) + ":" +
                                         q.time.substr(2, 2) + ":" + q.time.substr(4, 2) + "Z") +
       "\n" + Adi("QSL_RCVD", received) + "\n";
  if (std::string_view(received) == "Y")
    r += Adi("QSLRDATE", "20230110") + "\n" + Adi("APP_LoTW_RXQSL", "2023-01-10 12:34:56") + "\n";
  return r + "<eor>\n";
}

inline std::string LotwReport(const std::vector<std::string>& records, bool whole = true) {
  std::string text =
      "ARRL Logbook of the World Status Report\nGenerated at 2023-01-11 08:00:00\nfor w9xx\n"
      "Query:\n        OWNCALL: W9XX\n    QSL ONLY: YES\n QSL RX SINCE: 2023-01-01 00:00:00 (user "
      "supplied value)\n\n" +
      Adi("PROGRAMID", "LoTW") + "\n\n" + Adi("APP_LoTW_LASTQSL", "2023-01-10 12:34:56") + "\n\n" +
      Adi("APP_LoTW_NUMREC", std::to_string(records.size())) + "\n\n<eoh>\n";
  for (const std::string& record : records) text += record;
  if (whole) text += "\n<APP_LoTW_EOF>\n";
  return text;
}

// One eQSL inbox record: the other station's card, its time to the minute.
inline std::string EqslRecord(const Qsl& q, const char* via = "E") {
  return Adi("CALL", q.call) + Adi("QSO_DATE", q.date) + Adi("TIME_ON", q.time.substr(0, 4)) +
         Adi("BAND", q.band) + Adi("MODE", q.mode) + (q.submode.empty() ? "" : Adi("SUBMODE", q.submode)) +
         Adi("RST_SENT", "599") + Adi("QSL_SENT", "Y") + Adi("QSL_SENT_VIA", via) +
         Adi("QSLMSG", "TNX QSO 73") + Adi("GRIDSQUARE", "FN42") + "<EOR>\r\n";
}

inline std::string EqslInbox(const std::vector<std::string>& records) {
  std::string text = "Received eQSLs for W9XX\r\nfor QSOs between 01-Jan-2023 and 31-Jan-2023\r\n" +
                     Adi("PROGRAMID", "eQSL.cc DownloadInBox") + "\r\n" + Adi("ADIF_VER", "1.00") +
                     "\r\n<EOH>\r\n";
  for (const std::string& record : records) text += record;
  return text;
}

// Another logger's export: its own header and each record's received fields as given.
inline std::string LoggerExport(const std::vector<std::pair<Qsl, std::string>>& records) {
  std::string text =
      "Exported by another logger\n" + Adi("ADIF_VER", "3.1.4") + Adi("PROGRAMID", "OtherLog") + "\n<EOH>\n";
  for (const auto& [q, received] : records) {
    text += Adi("CALL", q.call) + " " + Adi("QSO_DATE", q.date) + " " + Adi("TIME_ON", q.time) + " " +
            Adi("FREQ", q.freq) + " " + Adi("MODE", q.mode) + " " + received + " <EOR>\n";
  }
  return text;
}

}  // namespace duv::testing
