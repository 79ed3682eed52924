#pragma once
// Key chords of the PC keyboard as the key map names them: a key with its
// modifiers, or one modifier key pressed alone (left and right told apart).
// Key codes are Qt's numbers (Qt::Key), so the window passes them through; the
// core only keeps the numbers and their portable names ("Ctrl+Shift+F1").

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zep::core {

namespace key {
constexpr uint32_t Space = 0x20;
constexpr uint32_t Escape = 0x01000000;
constexpr uint32_t Tab = 0x01000001;
constexpr uint32_t Backtab = 0x01000002;
constexpr uint32_t Backspace = 0x01000003;
constexpr uint32_t Return = 0x01000004;
constexpr uint32_t Enter = 0x01000005; // the keypad's
constexpr uint32_t Insert = 0x01000006;
constexpr uint32_t Delete = 0x01000007;
constexpr uint32_t Pause = 0x01000008;
constexpr uint32_t Print = 0x01000009;
constexpr uint32_t SysReq = 0x0100000a;
constexpr uint32_t Clear = 0x0100000b;
constexpr uint32_t Home = 0x01000010;
constexpr uint32_t End = 0x01000011;
constexpr uint32_t Left = 0x01000012;
constexpr uint32_t Up = 0x01000013;
constexpr uint32_t Right = 0x01000014;
constexpr uint32_t Down = 0x01000015;
constexpr uint32_t PageUp = 0x01000016;
constexpr uint32_t PageDown = 0x01000017;
constexpr uint32_t Shift = 0x01000020; // a modifier key whose side is unknown
constexpr uint32_t Control = 0x01000021;
constexpr uint32_t Meta = 0x01000022;
constexpr uint32_t Alt = 0x01000023;
constexpr uint32_t CapsLock = 0x01000024;
constexpr uint32_t NumLock = 0x01000025;
constexpr uint32_t ScrollLock = 0x01000026;
constexpr uint32_t F1 = 0x01000030;
constexpr uint32_t F35 = 0x01000052;
constexpr uint32_t Menu = 0x01000055;
constexpr uint32_t Help = 0x01000058;
// Modifier keys alone, by side: codes of our own, outside Qt's range.
constexpr uint32_t ControlL = 0x02000001;
constexpr uint32_t ControlR = 0x02000002;
constexpr uint32_t ShiftL = 0x02000003;
constexpr uint32_t ShiftR = 0x02000004;
constexpr uint32_t AltL = 0x02000005;
constexpr uint32_t AltR = 0x02000006;

constexpr uint32_t function(int n) { return F1 + uint32_t(n - 1); } // F1-F35
} // namespace key

// Modifier bits of a chord.
namespace mod {
constexpr uint8_t Shift = 0x01;
constexpr uint8_t Ctrl = 0x02;
constexpr uint8_t Alt = 0x04;
constexpr uint8_t Meta = 0x08;
constexpr uint8_t Keypad = 0x10; // "Num+": a key of the numeric keypad
} // namespace mod

struct Chord {
    uint32_t key = 0;
    uint8_t mods = 0;
    friend bool operator==(const Chord&, const Chord&) = default;
};

// A modifier key alone (Control_L ... Alt_R).
bool isLoneModifier(uint32_t key);

// Qt's portable text: "Ctrl+Shift+F1", "Num+Enter", "Ctrl++", "Pause", or a lone
// modifier "Control_R". Modifiers and names in any case; Backtab reads as
// Shift+Tab. Nothing when the text is not one chord.
std::optional<Chord> parseChord(std::string_view text);
// The portable text of a chord, modifiers in Qt's order (Meta, Ctrl, Alt, Shift, Num).
std::string chordText(const Chord& c);

// Turns key presses and releases into the chords the map looks up. A Ctrl key
// alone acts when pressed; a Shift or Alt key alone only when it is released
// before any other key, so it still serves for capitals and chords.
class ChordReader {
public:
    // mods: the modifiers held with the key, including a modifier key's own.
    std::optional<Chord> press(uint32_t key, uint8_t mods);
    std::optional<Chord> release(uint32_t key);

private:
    uint32_t pending_ = 0; // a Shift or Alt key pressed alone, waiting for its release
};

} // namespace zep::core
