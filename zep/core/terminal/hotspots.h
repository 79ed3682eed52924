#pragma once
// Hotspots: the texts of a screen that name a key, "F3=Exit", "PF5=Refresh",
// "Entrée=Valider" (also with a blank or a '-' in place of '='). A click on one
// sends that key's AID.

#include <cstdint>
#include <span>
#include <vector>

namespace zep::core {

struct Hotspot {
    int row = 0;    // first cell, 1-based
    int col = 0;
    int length = 0; // cells, all on that row
    int button = 0; // key-panel button: 1-24 F1-F24, 25 Enter
    friend bool operator==(const Hotspot&, const Hotspot&) = default;
};

// The hotspots of a screen given as rows x cols windows-1252 characters, row by
// row; a 0 marks a cell no hotspot may cover (an attribute, an input field).
// A hotspot starts at the start of a word and ends before two blanks, a marked
// cell, the start of the next hotspot or the end of its row.
std::vector<Hotspot> findHotspots(std::span<const uint8_t> cells, int rows, int cols);

} // namespace zep::core
