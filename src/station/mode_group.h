// The groups an ADIF mode falls in, two ways named apart, in one table: the three of the DXCC award
// (`ModeGroup`: CW, phone for voice and the picture modes sent like it, digital for every other
// mode) and the four a QSL service matches by (`QslModeGroup`: CW, PHONE, IMAGE and DATA, as LoTW
// groups them).
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace duv {

enum class ModeGroup { Cw, Phone, Digital };
inline constexpr std::array<ModeGroup, 3> kModeGroups = {ModeGroup::Cw, ModeGroup::Phone, ModeGroup::Digital};

std::string_view ModeGroupName(ModeGroup group);  // "CW", "PHONE", "DIGITAL"

// The award group of an ADIF MODE value.
ModeGroup GroupOfAdifMode(std::string_view adif_mode);

// The group a QSL service matches an ADIF MODE value by: "CW", "PHONE", "IMAGE" or "DATA".
std::string_view QslModeGroup(std::string_view adif_mode);

}  // namespace duv
