#pragma once
// Session state kept beside the screen: keyboard, read and editing state.

#include <array>
#include <cstdint>
#include <string_view>

namespace zep::core {

enum class ReadMode : uint8_t { None, InputFields, MdtFields };

// "READ INPUT FIELDS", "READ MDT FIELDS" or "".
std::string_view readModeText(ReadMode m);

// Deferred-write menu setting: what is drawn after a screen without a read.
enum class DeferredWrite : uint8_t { None = 0, Repaint = 1, FitAndRender = 2 };

struct SessionState {
    bool keyboardUnlocked = false;
    bool insertMode = false;
    bool errorState = false;
    bool readPending = false;
    ReadMode readMode = ReadMode::None;
    ReadMode savedReadMode = ReadMode::None;
    std::array<uint8_t, 24> keyDataIncluded; // F1..F24: 1 = AID record carries field data
    uint8_t readCC1 = 0;                     // control characters of the last read
    uint8_t readCC2 = 0;
    bool fieldExitPending = false;
    bool lastPositionHeld = true;
    int errorLineRow = 0;                    // 0 = no error message written

    // Interpreter flags kept between messages.
    bool redrawBackground = true;            // false: next full render repaints the background
    bool messageLinePainted = false;
    bool messageWaiting = false;             // "MW" shown
    bool firstScreenSeen = false;
    uint8_t wtdCC2 = 0;                      // last WTD CC2 (unlock and blink bits recorded)

    // Keyboard-layer latches.
    bool fieldExitLatch = false;
    bool autoEnter = false;

    // Options from the profile.
    DeferredWrite deferredWrite = DeferredWrite::None;
    bool debug = false;
    bool log = false;

    SessionState() { keyDataIncluded.fill(1); }
};

} // namespace zep::core
