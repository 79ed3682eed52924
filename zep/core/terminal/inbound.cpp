// Inbound records: AID, Help in error, Attn, System Request, saved image, screen buffer.

#include <algorithm>
#include <vector>

#include "hostlink/frames.h"
#include "zep/core/terminal/codes.h"
#include "zep/core/terminal/terminal.h"
#include "zep/core/terminal/trace.h"

namespace zep::core {

namespace {
constexpr std::size_t kRecordCapacity = hostlink::kMessageCapacity;
constexpr int kFunctionKeys = 24;
constexpr int kErrorCodeDigits = 4;

// Appends while the record has room; the record never outgrows the message buffer.
struct Record {
    std::vector<uint8_t> bytes;
    Record() { bytes.reserve(256); }
    bool put(uint8_t b)
    {
        if (bytes.size() >= kRecordCapacity)
            return false;
        bytes.push_back(b);
        return true;
    }
};
} // namespace

uint8_t aidForButton(int button)
{
    if (button >= 1 && button <= 12)
        return uint8_t(0x30 + button);
    if (button >= 13 && button <= kFunctionKeys)
        return uint8_t(button + 0xA4);
    switch (button) {
    case kButtonEnter: return kAidEnter;
    case kButtonHelp: return kAidHelp;
    case kButtonRollDown: return kAidRollDown;
    case kButtonRollUp: return kAidRollUp;
    default: return 0;
    }
}

void Terminal::send(std::span<const uint8_t> record) { transport_.sendRecord(record); }

void Terminal::traceRecord(std::span<const uint8_t> record)
{
    if (!session.log)
        return;
    transport_.trace("\r\nClient=>Serveur " + traceTime() + " 00 " + std::to_string(record.size()) + "\r\n" +
                traceDump(record, tabhote));
}

bool Terminal::sendAidRecord(uint8_t aid, bool withData)
{
    Record r;
    std::vector<std::size_t> hiddenBytes;
    r.put(uint8_t(screen.state.cursorRow));
    r.put(uint8_t(screen.state.cursorCol));
    r.put(aid);
    if (withData) {
        ReadMode mode = session.readMode;
        if (mode == ReadMode::None)
            return false;
        session.savedReadMode = mode;
        auto fields = screen.fields();
        bool anyModified = std::any_of(fields.begin(), fields.end(), [](const FieldRecord& f) { return f.modified; });
        for (const FieldRecord& f : fields) {
            if (mode == ReadMode::MdtFields && !f.modified)
                continue;
            if (mode == ReadMode::InputFields && !anyModified)
                break;
            if (mode == ReadMode::MdtFields) {
                r.put(code::kSBA);
                r.put(uint8_t(f.row));
                r.put(uint8_t(f.col));
            }
            const bool hidden = isNonDisplay(f.attribute);
            for (int k = 0; k < f.length; ++k) {
                Cell c = screen.fieldCell(f, k);
                int off = screen.offset(c.row, c.col);
                uint8_t b = off >= 0 ? screen.hostBuffer[off] : kHostBlank;
                if (!r.put(b == kNullCell ? kHostBlank : b))
                    break;
                if (hidden)
                    hiddenBytes.push_back(r.bytes.size() - 1);
            }
        }
    }
    session.keyboardUnlocked = false;
    session.fieldExitPending = false;
    if (session.log) {
        // What a non-display field holds (a password) never reaches the trace file.
        std::vector<uint8_t> traced = r.bytes;
        for (std::size_t i : hiddenBytes)
            traced[i] = kHostBlank;
        traceRecord(traced);
    }
    send(r.bytes);
    session.readMode = ReadMode::None;
    return true;
}

void Terminal::sendHelpInError()
{
    const ScreenState& st = screen.state;
    Cell from = st.windowWidth == 0 ? Cell{st.rows, 2} : Cell{st.lastRow, st.firstCol};
    uint8_t c[kErrorCodeDigits] = {};
    int off = screen.offset(from.row, from.col);
    for (int k = 0; k < kErrorCodeDigits; ++k)
        if (off >= 0 && off + k < st.bufferSize)
            c[k] = screen.hostBuffer[off + k];
    uint8_t record[] = {uint8_t(st.cursorRow), uint8_t(st.cursorCol), kAidHelpInError,
                        uint8_t(c[0] << 4 | (c[1] & 0x0F)), uint8_t(c[2] << 4 | (c[3] & 0x0F))};
    session.savedReadMode = session.readMode;
    session.readMode = ReadMode::None;
    session.keyboardUnlocked = false;
    traceRecord(record);
    send(record);
}

void Terminal::sendAttn()
{
    uint8_t record[] = {uint8_t(screen.state.cursorRow), uint8_t(screen.state.cursorCol), kAidAttn};
    send(record);
}

void Terminal::sendSysReq(std::string_view option)
{
    Record r;
    r.put(uint8_t(screen.state.cursorRow));
    r.put(uint8_t(screen.state.cursorCol));
    r.put(kAidSysReq);
    // The dialog takes two digits at most; nothing else reaches the host.
    int digits = 0;
    for (char ch : option)
        if (ch >= '0' && ch <= '9' && digits++ < 2)
            r.put(tabpc[uint8_t(ch)]);
    send(r.bytes);
}

void Terminal::sendSavedImage(bool partial)
{
    std::vector<uint8_t> image(kRecordCapacity);
    std::size_t n = writeSavedImage(screen, image);
    image.resize(n);
    if (session.log)
        transport_.trace("\r\nClient=>Serveur " + traceTime() +
                    (partial ? " Save Partial Screen NB octets : " : " Save Screen NB octets : ") +
                    std::to_string(n) + "\r\n");
    send(image);
}

void Terminal::sendScreenBuffer()
{
    std::size_t n = std::min<std::size_t>(screen.state.bufferSize, kMaxCells);
    send(std::span<const uint8_t>(screen.hostBuffer.data(), n));
}

} // namespace zep::core
