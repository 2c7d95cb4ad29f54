// The radio's modes against hamlib's own mode names and against the ADIF export's mode table.
#include "entry/radio_mode_table.h"

#include <gtest/gtest.h>
#include <hamlib/rig.h>

#include <set>
#include <string>

#include "adif/contact_export.h"
#include "logstore/contact_record.h"
#include "logstore/record_fields.h"

namespace duv {
namespace {

// Every mode name hamlib has, by asking hamlib for the name of each mode bit.
std::set<std::string> HamlibModeNames() {
  std::set<std::string> names;
  // The shift is made on an rmode_t, because a plain int could not hold the upper bits. Bits
  // without a mode give no usable name and are passed over.
  for (int bit = 0; bit < 64; ++bit) {
    const char* name = rig_strrmode(static_cast<rmode_t>(1) << bit);
    if (name != nullptr && *name != '\0') names.insert(name);
  }
  return names;
}

// What `duvlog-adif export` writes for a contact stored with this mode: "MODE" or "MODE/SUBMODE",
// or "left out: why".
std::string ExportedMode(std::string_view mode) {
  // All the other fields get fixed values, so that results differ only by the mode.
  ContactRecord record{};
  StoreField(record, kCallsignField, "K1ABC");
  StoreField(record, kGridField, "");
  StoreField(record, kDateField, "03-05-1994");
  StoreField(record, kTimeField, "09:05:07");
  StoreField(record, kMhzField, "14.074");
  StoreField(record, kModeField, mode);
  StoreField(record, kConfirmedField, "Y");
  const ExportedContact exported = ExportContact(record, Zone::Utc);
  // Looked at first, so a mode that was left out returns its reason and not an empty text.
  for (const LeftOutField& out : exported.left_out)
    if (out.field == "MODE") return "left out: " + out.why;
  std::string text;
  // MODE has to come before SUBMODE in the list, because it replaces the text while SUBMODE adds
  // to it: SSB, then /USB, gives SSB/USB.
  for (const AdiField& field : exported.fields) {
    if (field.name == "MODE") text = field.value;
    if (field.name == "SUBMODE") text += "/" + field.value;
  }
  return text;
}

TEST(RadioModeTable, EveryModeOfferedIsAHamlibModeTheExportWritesAsAnAdifMode) {
  const std::set<std::string> hamlib = HamlibModeNames();
  // Stops here if hamlib gave hardly any names, as each lookup below would then fail for the wrong
  // reason.
  ASSERT_GT(hamlib.size(), 30u);
  for (const RadioMode& mode : RadioModes()) {
    SCOPED_TRACE(std::string(mode.radio) + " -> " + std::string(mode.log));
    EXPECT_TRUE(hamlib.count(std::string(mode.radio))) << "hamlib has no mode of that name";
    EXPECT_FALSE(mode.log.empty());
    // A longer name would be cut when stored, and the export would read something else.
    EXPECT_LE(mode.log.size(), kModeField.width);
    const std::string exported = ExportedMode(mode.log);
    EXPECT_FALSE(exported.empty() || exported.starts_with("left out")) << exported;
    // Also catches a radio mode listed twice with different log names, since a lookup can return
    // only one.
    EXPECT_EQ(LogModeFor(mode.radio), mode.log);
  }
}

TEST(RadioModeTable, TheModesOperatorsUseMostAsTheLogAndTheExportNameThem) {
  // Reverse and wide variants fold into the plain mode, as CWR does into CW and WFM into FM; the
  // sidebands keep their names in the log and become submodes of SSB in the export.
  const struct {
    const char* radio;
    const char* log;
    const char* adif;
  } cases[] = {
      {"USB", "USB", "SSB/USB"}, {"LSB", "LSB", "SSB/LSB"}, {"CW", "CW", "CW"},
      {"CWR", "CW", "CW"},       {"AM", "AM", "AM"},        {"FM", "FM", "FM"},
      {"WFM", "FM", "FM"},       {"RTTY", "RTTY", "RTTY"},  {"RTTYR", "RTTY", "RTTY"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.radio);
    EXPECT_EQ(LogModeFor(c.radio), c.log);
    EXPECT_EQ(ExportedMode(LogModeFor(c.radio)), c.adif);
  }
}

// Names must match exactly: lower case, a blank at the end or a bare prefix finds nothing.
TEST(RadioModeTable, PacketDataAndUnknownModesOfferNothing) {
  for (const char* radio :
       {"PKTUSB", "PKTLSB", "FM-D", "AM-D", "PKTFMN", "DSB", "IQ", "P25", "", "usb", "USB ", "PKT"}) {
    EXPECT_EQ(LogModeFor(radio), "") << radio;
  }
}

}  // namespace
}  // namespace duv
