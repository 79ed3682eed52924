#pragma once
// The Write To Display orders and the WDSF structured fields of one WTD.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "zep/core/terminal/terminal.h"

namespace zep::core {

class Orders {
public:
    // Starts on the byte after CC2; the write address starts on the cursor.
    Orders(Terminal& t, std::span<const uint8_t> msg, std::size_t start);

    // Runs until the escape byte or the end of the message; returns the index
    // reached (the escape, or the message length).
    std::size_t interpretOrders();
    // One WDSF order, entered on its two length bytes; updates the write address
    // only through the selection-field layout.
    void interpretStructuredField();

private:
    Terminal& t_;
    Screen& s_;
    std::span<const uint8_t> msg_;
    std::size_t i_;
    Cell addr_;
    // Until the first order that moves the address, data goes on the cursor
    // cell itself rather than on the cell after it.
    bool atCursor_ = true;
    // Table position + 1 of the field starting at each cell (0 none), for SF reuse.
    std::array<uint16_t, kMaxCells> startAt_{};

    bool has(std::size_t count) const { return i_ + count <= msg_.size(); }
    uint8_t at(std::size_t k) const { return msg_[k]; }
    void store(Cell c, uint8_t b);
    Cell nextFull(Cell c) const;   // past cols to column 1 of the next row
    Cell nextUsable(Cell c) const; // past lastCol to firstCol of the next row
    // Stores data bytes from addr_ until an order or the end; false at the end.
    bool storeData(bool sfData);

    void soh();
    void repeatToAddress();
    void eraseToAddress();
    void setBufferAddress(std::size_t msgSize);
    void startOfField();
    void createWindow(std::size_t end);
    void defineSelectionField(std::size_t end);
    FieldRecord* fieldAt(Cell start);
};

} // namespace zep::core
