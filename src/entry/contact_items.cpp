/*
 * Pairs each label with a captureless lambda giving a span over that field's characters inside the
 * caller's record: writing through it changes the record, and it must not outlive the record.
 */
#include "entry/contact_items.h"

namespace duv {

const std::array<ContactItem, 7> kContactItems{{
    {"CALLSIGN: ", [](ContactRecord& r) { return std::span<char>(r.callsign); }},
    {"GRID: ", [](ContactRecord& r) { return std::span<char>(r.grid); }},
    {"DATE: ", [](ContactRecord& r) { return std::span<char>(r.date); }},
    {"TIME: ", [](ContactRecord& r) { return std::span<char>(r.time); }},
    {"FREQUENCY: ", [](ContactRecord& r) { return std::span<char>(r.mhz); }},
    {"MODE: ", [](ContactRecord& r) { return std::span<char>(r.mode); }},
    {"CONFIRMED: ", [](ContactRecord& r) { return std::span<char>(r.confirmed); }},
}};

}  // namespace duv
