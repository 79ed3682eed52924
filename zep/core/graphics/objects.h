#pragma once
// The graphical objects the host lays over the screen: one record per object and
// the table of 20 that a session keeps. The windows that show them read the table.

#include "hostlink/protocol.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zep::core {

constexpr int kObjectSlots = 20;

// Kind codes as the host sends them (upper case); empty = slot unused.
using hostlink::kKindChart;
using hostlink::kKindExcel;
using hostlink::kKindImage;
using hostlink::kKindMail;
using hostlink::kKindShell;
using hostlink::kKindWeb;
using hostlink::kKindWord;

inline constexpr std::string_view kHintText = " Double Cliquer ";

// Texts are UTF-8 (paths as the file system takes them), except the data lines,
// which are windows-1252 like the documents they go into.
struct GraphicObject {
    std::string pictureFile;  // empty: no picture
    std::string target;       // WEB URL, EMA mailto: text, SHE file, WOR template, CHA/EXC definition text
    std::string program;      // SHE: program to run, empty: open the target itself
    std::string parameters;   // SHE: put before the target
    std::string kind;         // kKind*, empty: unused
    uint16_t pictureWidth = 0;  // natural size from the picture file's header
    uint16_t pictureHeight = 0;
    uint8_t anchorCol = 0;    // WEB, EMA, SHE, IMG: identity with the kind
    uint8_t anchorRow = 0;
    int dataRowCount = 0;     // CHA, EXC
    int col = 0;              // 1-based cell of the picture's top-left corner
    int row = 0;
    int widthCols = 0;        // picture width in cells
    std::vector<std::string> dataLines;
    std::string hint = std::string(kHintText);
    bool hintsOn = false;
    bool visible = false;     // shown (and placed) after its last fill
    unsigned fills = 0;       // counts the fills, so a window knows to load and place again

    // Adds a line unless an equal one is there.
    void addDataLine(std::string line);
};

class ObjectTable {
public:
    // Slot of the object of that kind and anchor (WEB, EMA, SHE, IMG) or of that
    // kind alone (WOR, CHA, EXC); a new slot when none matches, with its kind and
    // anchor set. -1 when all 20 are taken: the object is left out.
    int takeSlot(std::string_view kind, uint8_t anchorRow, uint8_t anchorCol);
    // The object of that kind (and anchor, for the identity kinds), or -1.
    int find(std::string_view kind, uint8_t anchorRow, uint8_t anchorCol) const;
    int findKind(std::string_view kind) const;
    // Every object hidden and emptied; the next object takes slot 0.
    void reset();
    // After a fill: hints on, shown, placed again by its window.
    void show(int slot);
    void hide(int slot);

    GraphicObject& operator[](int slot) { return slots_[std::size_t(slot)]; }
    const GraphicObject& operator[](int slot) const { return slots_[std::size_t(slot)]; }
    // Slots used so far since the windows were made (their windows exist).
    int created() const { return created_; }
    int next() const { return next_; }

private:
    static bool identifiedByAnchor(std::string_view kind);

    std::array<GraphicObject, kObjectSlots> slots_;
    int created_ = 0;
    int next_ = 0;
};

} // namespace zep::core
