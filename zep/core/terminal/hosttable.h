#pragma once
// Host-to-PC table built with iconv, as the demo host builds the one it sends at login.

#include <array>
#include <cstdint>
#include <optional>

namespace zep::core {

// EBCDIC CCSID (297 French, 37 US) to windows-1252, a permutation: the host bytes
// iconv cannot map (controls, 0xFF) take the PC bytes no character uses, in order.
// Empty for an unknown CCSID.
std::optional<std::array<uint8_t, 256>> hostTableForCcsid(int ccsid);

} // namespace zep::core
