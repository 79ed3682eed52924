#include "zep/core/terminal/orders.h"

#include <algorithm>

#include "zep/core/terminal/codes.h"

namespace zep::core {

using namespace code;

namespace {
constexpr std::size_t kMessageLineLimit = 110; // fast path only for shorter messages

struct SkippedStructure {
    uint8_t type;
    const char* text;
};
constexpr SkippedStructure kSkipped[] = {
    {kUnrestrictedCursor, "UNRESTRICTED WINDOW CURSOR // MOVEMENT 0x52"},
    {kDefineScrollBar, "case 0X53 : // DEFINE SCROLL BAR FIELD"},
    {kWriteData, "    case 0X54 : // WRITE DATA"},
    {kMouseButtons, "case 0X55 : // PROGRAMMABLE MOUSE BUTTONS"},
    {kRemoveSelectionField, "case 0X58 : // REMOVE GUI SELECTION FIELD"},
    {kRemoveWindow, "case 0X59 : // REMOVE GUI WINDOW"},
    {kRemoveScrollBar, "case 0X5B : // REMOVE GUI SCROLL BAR FIELD"},
    {kRemoveAllGui, "case 0X5F : // REMOVE ALL GUI CONSTRUCTS"},
    {kGridLines, "case 0X60 : // DRAW/ERASE GRID LINES"},
    {kClearGridBuffer, "case 0X61 : // CLEAR GRID LINE BUFFER"},
};
} // namespace

Orders::Orders(Terminal& t, std::span<const uint8_t> msg, std::size_t start)
    : t_(t), s_(t.screen), msg_(msg), i_(start)
{
    // Hosts position with SBA first; before that, write from the cursor.
    addr_ = {s_.state.cursorRow, s_.state.cursorCol};
    if (!s_.inScreen(addr_.row, addr_.col))
        addr_ = {1, 1};
    // Backwards, so that the first of two entries with the same start wins.
    for (int k = s_.state.fieldCount - 1; k >= 0; --k) {
        int off = s_.offset(s_.fieldTable[k].row, s_.fieldTable[k].col);
        if (off >= 0)
            startAt_[off] = uint16_t(k + 1);
    }
}

void Orders::store(Cell c, uint8_t b)
{
    int off = s_.offset(c.row, c.col);
    if (off >= 0)
        s_.hostBuffer[off] = b;
}

Cell Orders::nextFull(Cell c) const
{
    if (++c.col > s_.cols()) {
        c.col = 1;
        ++c.row;
    }
    return c;
}

Cell Orders::nextUsable(Cell c) const { return s_.stepForward(c); }

std::size_t Orders::interpretOrders()
{
    const std::size_t n = msg_.size();
    while (i_ < n) {
        uint8_t b = msg_[i_];
        if (b == kEscape)
            break;
        if (!endsData(b)) { // data in the main loop
            if (!atCursor_)
                addr_ = nextFull(addr_);
            atCursor_ = false;
            store(addr_, dataByte(b));
            ++i_;
            continue;
        }
        ++i_; // past the order byte
        const Cell before = addr_;
        switch (b) {
        case kSOH: soh(); break;
        case kRA: repeatToAddress(); break;
        case kEA: eraseToAddress(); break;
        case kTD:
            if (!has(2)) {
                i_ = n;
                break;
            }
            i_ = std::min(n, i_ + 2 + (std::size_t(at(i_)) << 8 | at(i_ + 1)));
            break;
        case kSBA: setBufferAddress(n); break;
        case kWEA: i_ = std::min(n, i_ + 2); break;
        case kIC:
        case kMC:
            if (!has(2)) {
                i_ = n;
                break;
            }
            s_.state.icRow = at(i_);
            s_.state.icCol = at(i_ + 1);
            i_ += 2;
            break;
        case kWDSF: interpretStructuredField(); break;
        case kSF: startOfField(); break;
        default: break; // unknown order: skipped
        }
        if (b == kSBA || b == kRA || b == kEA || b == kSF || addr_ != before)
            atCursor_ = false;
    }
    return std::min(i_, n);
}

void Orders::soh()
{
    ScreenState& st = s_.state;
    st.fieldCount = 0;
    st.icCol = st.icRow = 0;
    t_.session.keyDataIncluded.fill(1);
    if (!has(1)) {
        i_ = msg_.size();
        return;
    }
    std::size_t len = at(i_++);
    std::size_t avail = std::min(len, msg_.size() - i_);
    // Bytes 5, 6, 7: from the top bit of byte 5 down, F24 ... F1.
    for (int byte = kSohKeyBytesFirst; byte <= kSohKeyBytesLast && std::size_t(byte) <= avail; ++byte) {
        uint8_t bits = at(i_ + byte - 1);
        for (int bit = 0; bit < 8; ++bit) {
            int k = (byte - kSohKeyBytesFirst) * 8 + bit; // 0 = top bit of byte 5
            if (bits & (0x80 >> bit))
                t_.session.keyDataIncluded[23 - k] = 0;
        }
    }
    i_ += avail;
}

void Orders::repeatToAddress()
{
    if (!has(3)) {
        i_ = msg_.size();
        return;
    }
    Cell to{at(i_), at(i_ + 1)};
    uint8_t ch = at(i_ + 2);
    i_ += 3;
    if (ch == kNullCell)
        ch = kHostBlank;
    int from = s_.offset(addr_.row, addr_.col);
    int last = s_.offset(to.row, to.col);
    if (from >= 0 && last >= 0)
        for (int off = from; off <= last; ++off)
            s_.hostBuffer[off] = ch;
    if (i_ < msg_.size() && isAttribute(at(i_))) {
        Cell next = nextFull(to);
        store(next, at(i_++));
        addr_ = next;
    } else {
        addr_ = to;
    }
}

void Orders::eraseToAddress()
{
    if (!has(3)) {
        i_ = msg_.size();
        return;
    }
    Cell to{at(i_), at(i_ + 1)};
    std::size_t len = at(i_ + 2);
    i_ += 3;
    std::size_t types = len > 0 ? len - 1 : 0;
    types = std::min(types, msg_.size() - i_);
    bool erase = false;
    for (std::size_t k = 0; k < types; ++k)
        if (at(i_ + k) == kEraseNull || at(i_ + k) == kEraseAll)
            erase = true;
    i_ += types;
    if (erase) {
        int from = s_.offset(addr_.row, addr_.col);
        int last = s_.offset(to.row, to.col);
        if (from >= 0 && last >= 0)
            for (int off = from; off <= last; ++off)
                s_.hostBuffer[off] = kNullCell;
    }
    const ScreenState& st = s_.state;
    Cell next{to.row, to.col + 1};
    if (next.col > st.lastCol) {
        next.col = st.firstCol;
        if (++next.row > st.lastRow)
            next = {st.firstRow, st.firstCol};
    }
    addr_ = next;
}

void Orders::setBufferAddress(std::size_t msgSize)
{
    if (!has(2)) {
        i_ = msg_.size();
        return;
    }
    addr_ = {at(i_), at(i_ + 1)};
    i_ += 2;
    if (i_ >= msg_.size() || at(i_) < 0x20)
        return; // the main loop goes on with it

    const ScreenState& st = s_.state;
    bool fastPath = addr_.row == st.lastRow && addr_.col == st.firstCol && msgSize < kMessageLineLimit;
    uint8_t attr = 0;
    bool firstByte = true;
    while (i_ < msg_.size()) {
        uint8_t b = at(i_);
        if (!firstByte && endsData(b))
            return;
        b = dataByte(b);
        store(addr_, b);
        if (fastPath) {
            if (firstByte && isAttribute(b)) {
                attr = b;
            } else {
                int off = s_.offset(addr_.row, addr_.col);
                if (off >= 0) {
                    uint8_t shown = showsBlank(b) ? kHostBlank : b;
                    s_.displayBuffer[off] = t_.tabhote[shown];
                    t_.view_.repaintCell(addr_.row, addr_.col, attr);
                }
            }
            t_.session.messageLinePainted = true;
        }
        firstByte = false;
        addr_ = nextUsable(addr_);
        ++i_;
    }
}

FieldRecord* Orders::fieldAt(Cell start)
{
    ScreenState& st = s_.state;
    int off = s_.offset(start.row, start.col);
    if (off >= 0) {
        // The map may be stale after SOH emptied the table: check the entry.
        int k = startAt_[off] - 1;
        if (k >= 0 && k < st.fieldCount && s_.fieldTable[k].row == start.row && s_.fieldTable[k].col == start.col)
            return &s_.fieldTable[k];
    } else {
        for (int k = 0; k < st.fieldCount; ++k)
            if (s_.fieldTable[k].row == start.row && s_.fieldTable[k].col == start.col)
                return &s_.fieldTable[k];
    }
    if (st.fieldCount >= kMaxFields)
        return nullptr; // not recorded; attribute and data still go to the buffer
    if (off >= 0)
        startAt_[off] = uint16_t(st.fieldCount + 1);
    return &s_.fieldTable[st.fieldCount++];
}

void Orders::startOfField()
{
    Cell attrCell = addr_;
    Cell start = nextUsable(attrCell);
    FieldRecord scratch;
    FieldRecord* f = fieldAt(start);
    if (!f)
        f = &scratch;
    *f = FieldRecord{};
    f->row = uint16_t(start.row);
    f->col = uint16_t(start.col);
    f->index = int32_t(f - s_.fieldTable.data());

    const std::size_t n = msg_.size();
    if (i_ < n && (at(i_) & kFfw1Marker)) {
        if (!has(2)) {
            i_ = n;
            return;
        }
        f->ffw1 = at(i_);
        f->ffw2 = at(i_ + 1);
        f->isInput = 1;
        if (f->ffw1 & kFfw1Mdt)
            f->modified = 1;
        i_ += 2;
    }
    if (i_ < n && (at(i_) & kFcwMarker)) {
        if (!has(2)) {
            i_ = n;
            return;
        }
        f->fcw1 = at(i_);
        f->fcw2 = at(i_ + 1);
        f->isInput = 1;
        i_ += 2;
    }
    if (!has(3)) {
        if (i_ < n) {
            f->attribute = at(i_);
            store(attrCell, at(i_));
        }
        i_ = n;
        return;
    }
    f->attribute = at(i_);
    store(attrCell, at(i_));
    f->length = uint16_t(at(i_ + 1) << 8 | at(i_ + 2));
    i_ += 3;

    addr_ = start;
    while (i_ < n && !endsData(at(i_))) {
        uint8_t b = dataByte(at(i_++));
        store(addr_, b);
        if (b == kNullCell) {
            Cell next = nextUsable(addr_);
            store(next, kNullCell);
        }
        addr_ = nextUsable(addr_);
    }
}

void Orders::interpretStructuredField()
{
    const std::size_t n = msg_.size();
    std::size_t begin = i_;
    std::size_t len = has(2) ? (std::size_t(at(i_)) << 8 | at(i_ + 1)) : 2;
    std::size_t end = std::min(n, begin + std::max<std::size_t>(len, 2));
    if (begin + 4 <= end) {
        uint8_t type = at(begin + 3);
        if (type == kDefineSelectionField) {
            defineSelectionField(end);
        } else if (type == kCreateWindow) {
            createWindow(end);
        } else {
            auto it = std::find_if(std::begin(kSkipped), std::end(kSkipped),
                                   [type](const SkippedStructure& s) { return s.type == type; });
            if (it != std::end(kSkipped))
                t_.debug(it->text);
        }
    }
    i_ = end;
}

void Orders::createWindow(std::size_t end)
{
    std::size_t p = i_ + 4; // flags, 2 reserved, depth, width
    if (p + 5 > end)
        return;
    uint8_t flags = at(p);
    int depth = at(p + 3);
    int width = at(p + 4);
    ScreenState& st = s_.state;
    st.windowCol = int16_t(addr_.col);
    st.windowRow = int16_t(addr_.row);
    st.windowDepth = int16_t(depth);
    st.windowWidth = uint16_t(width);

    int right = std::min(addr_.col + width + 5, int(st.cols));
    int bottom = addr_.row + depth + 1;
    for (int r = std::max(addr_.row, 1); r <= std::min(bottom, int(st.rows)); ++r)
        for (int c = std::max(addr_.col, 1); c <= right; ++c)
            store({r, c}, kNullCell);

    st.cursorRow = st.cursorCol = 0;
    st.icRow = st.icCol = 0;
    if (flags & kWindowRestrictCursor) {
        // Kept inside the screen so every walk stays bounded.
        int firstRow = std::clamp(addr_.row + 1, 1, int(st.rows));
        int firstCol = std::clamp(addr_.col + 3, 1, int(st.cols));
        st.firstRow = uint16_t(firstRow);
        st.firstCol = uint16_t(firstCol);
        st.lastRow = uint16_t(std::clamp(firstRow + depth - 1, firstRow, int(st.rows)));
        st.lastCol = uint16_t(std::clamp(firstCol + width - 1, firstCol, int(st.cols)));
    }
}

void Orders::defineSelectionField(std::size_t end)
{
    std::size_t fixed = i_ + 4; // after the type byte
    if (fixed + 16 > end)
        return;
    uint8_t selType = at(fixed + 3);
    int perRow = at(fixed + 11);
    int padding = at(fixed + 12);
    uint8_t availAttr = kAttrNormal;
    uint8_t unavailAttr = kAttrNormal;
    Cell startPos = addr_;
    Cell pos = addr_;
    int onRow = 0;

    auto advance = [&](Cell c) { return nextFull(c); };

    std::size_t q = fixed + 16;
    while (q + 2 <= end) {
        std::size_t mlen = at(q);
        uint8_t mtype = at(q + 1);
        std::size_t mend = std::min(end, q + std::max<std::size_t>(mlen, 2));
        std::size_t content = q + 2;
        switch (mtype) {
        case kMinorChoiceAttributes:
            // flag byte, then offsets 7 and 11 of the content
            if (content + 1 + 7 < mend)
                availAttr = at(content + 1 + 7);
            if (content + 1 + 11 < mend)
                unavailAttr = at(content + 1 + 11);
            q = mend;
            break;
        case kMinorSeparator: {
            if (content + 6 > mend) {
                q = mend;
                break;
            }
            int sCol = at(content + 1), eCol = at(content + 2);
            uint8_t corner = at(content + 4), line = at(content + 5);
            int row = pos.row + 1;
            store({row, sCol}, corner);
            for (int c = sCol + 1; c <= eCol - 1; ++c)
                store({row, c}, line);
            store({row, eCol}, corner);
            pos.col = eCol;
            q = mend;
            break;
        }
        case kMinorChoiceText: {
            if (content + 3 > mend) {
                q = mend;
                break;
            }
            uint8_t f1 = at(content);
            std::size_t text = content + 3;
            if (f1 & kChoiceOptA) text += 1;
            if (f1 & kChoiceOptB) text += 1;
            if (f1 & kChoiceOptC) text += 1;
            if (f1 & kChoiceOptPair) text += 2;
            bool available = (f1 & kChoiceStateMask) < kChoiceUnavailable;
            if (f1 & kChoiceNewRow) {
                pos = {pos.row + 1, 1};
                onRow = 0;
            }
            if (perRow > 0 && onRow >= perRow) {
                pos = {pos.row + 1, startPos.col};
                onRow = 0;
            }
            store(pos, available ? availAttr : unavailAttr);
            pos = advance(pos);
            if (available) {
                FieldRecord* f = fieldAt(pos);
                if (f) {
                    *f = FieldRecord{};
                    f->row = uint16_t(pos.row);
                    f->col = uint16_t(pos.col);
                    f->length = 1;
                    f->attribute = availAttr;
                    f->isSelection = selType == kSelectionMenuBar ? 1 : 0;
                    f->index = int32_t(f - s_.fieldTable.data());
                }
            }
            for (std::size_t k = text; k < mend; ++k) {
                store(pos, at(k));
                pos = advance(pos);
            }
            store(pos, kAttrNormal);
            pos = advance(pos);
            for (int k = 0; k <= padding; ++k) {
                store(pos, kNullCell);
                pos = advance(pos);
            }
            ++onRow;
            q = mend;
            break;
        }
        case kMinorSkippedA:
        case kMinorSkippedB:
            q = mend;
            break;
        default:
            q += 2; // only the header; the content is read as further structures
            break;
        }
    }
    addr_ = pos;
}

} // namespace zep::core
