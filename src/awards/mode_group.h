// The three mode groups of the DXCC award: CW, phone (voice and the picture modes sent like it) and
// digital (every other mode).
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace duv {

enum class ModeGroup { Cw, Phone, Digital };
inline constexpr std::array<ModeGroup, 3> kModeGroups = {ModeGroup::Cw, ModeGroup::Phone, ModeGroup::Digital};

std::string_view ModeGroupName(ModeGroup group);  // "CW", "PHONE", "DIGITAL"

// The group of an ADIF MODE value.
ModeGroup GroupOfAdifMode(std::string_view adif_mode);

}  // namespace duv
