#pragma once
// Byte values of the 5250 data stream as this client reads it.

#include <cstdint>

namespace zep::core::code {

constexpr uint8_t kEscape = 0x04;

// Commands (after the escape).
constexpr uint8_t kSaveScreen = 0x02;
constexpr uint8_t kSavePartialScreen = 0x03;
constexpr uint8_t kWriteToDisplay = 0x11;
constexpr uint8_t kRestoreScreen = 0x12;
constexpr uint8_t kRestorePartialScreen = 0x13;
constexpr uint8_t kCopyToPrinter = 0x16;
constexpr uint8_t kClearUnitAlternate = 0x20;
constexpr uint8_t kWriteErrorCode = 0x21;
constexpr uint8_t kWriteErrorCodeToWindow = 0x22;
constexpr uint8_t kRoll = 0x23;
constexpr uint8_t kClearUnit = 0x40;
constexpr uint8_t kReadInputFields = 0x42;
constexpr uint8_t kClearFormatTable = 0x50;
constexpr uint8_t kReadMdtFields = 0x52;
constexpr uint8_t kReadScreen = 0x62;
constexpr uint8_t kReadScreenExtended = 0x64;
constexpr uint8_t kReadScreenToPrint = 0x66;
constexpr uint8_t kReadScreenToPrintExtended = 0x68;
constexpr uint8_t kReadScreenToPrintGrid = 0x6A;
constexpr uint8_t kReadScreenToPrintExtendedGrid = 0x6C;
constexpr uint8_t kReadImmediate = 0x72;
constexpr uint8_t kReadMdtFieldsAlternate = 0x82;
constexpr uint8_t kWriteStructuredField = 0xF3;
constexpr uint8_t kWriteSingleStructuredField = 0xF4;

// CLEAR UNIT ALTERNATE parameters.
constexpr uint8_t kAlternateLarge = 0x00;
constexpr uint8_t kAlternateSmall = 0x80;

// WTD control characters.
constexpr uint8_t kCc1ResetMask = 0xE0;
constexpr uint8_t kCc1NullModified = 0x80;
constexpr uint8_t kCc1NullModifiedLock = 0xC0;
constexpr uint8_t kCc1NullAll = 0xA0;
constexpr uint8_t kCc1NullAllLock = 0xE0;
constexpr uint8_t kCc2MessageOn = 0x01;
constexpr uint8_t kCc2MessageOff = 0x02;

// Orders.
constexpr uint8_t kSOH = 0x01;
constexpr uint8_t kRA = 0x02;
constexpr uint8_t kEA = 0x03;
constexpr uint8_t kTD = 0x10;
constexpr uint8_t kSBA = 0x11;
constexpr uint8_t kWEA = 0x12;
constexpr uint8_t kIC = 0x13;
constexpr uint8_t kMC = 0x14;
constexpr uint8_t kWDSF = 0x15;
constexpr uint8_t kSF = 0x1D;
constexpr uint8_t kShiftOut = 0x0E; // stored as null when met as data
constexpr uint8_t kShiftIn = 0x0F;

// EA attribute types that erase the range.
constexpr uint8_t kEraseNull = 0x00;
constexpr uint8_t kEraseAll = 0xFF;

// Field control word marker bit (the FFW marker is kFfw1Marker in screen.h).
constexpr uint8_t kFcwMarker = 0x80;

// SOH header: bytes 5-7 (1-based) hold the function-key bits.
constexpr int kSohKeyBytesFirst = 5;
constexpr int kSohKeyBytesLast = 7;

// Structured field types of WDSF.
constexpr uint8_t kDefineSelectionField = 0x50;
constexpr uint8_t kCreateWindow = 0x51;
constexpr uint8_t kUnrestrictedCursor = 0x52;
constexpr uint8_t kDefineScrollBar = 0x53;
constexpr uint8_t kWriteData = 0x54;
constexpr uint8_t kMouseButtons = 0x55;
constexpr uint8_t kRemoveSelectionField = 0x58;
constexpr uint8_t kRemoveWindow = 0x59;
constexpr uint8_t kRemoveScrollBar = 0x5B;
constexpr uint8_t kRemoveAllGui = 0x5F;
constexpr uint8_t kGridLines = 0x60;
constexpr uint8_t kClearGridBuffer = 0x61;

constexpr uint8_t kWindowRestrictCursor = 0x80;

// Minor structures of DEFINE SELECTION FIELD.
constexpr uint8_t kMinorChoiceAttributes = 0x01;
constexpr uint8_t kMinorSeparator = 0x09;
constexpr uint8_t kMinorSkippedA = 0x02;
constexpr uint8_t kMinorSkippedB = 0x03;
constexpr uint8_t kMinorChoiceText = 0x10;
constexpr uint8_t kSelectionMenuBar = 0x01;
constexpr uint8_t kChoiceStateMask = 0xC0;
constexpr uint8_t kChoiceUnavailable = 0x80;
constexpr uint8_t kChoiceNewRow = 0x20;
// Choice flag-1 bits announcing optional bytes before the text (one, one, one, two).
constexpr uint8_t kChoiceOptA = 0x08;
constexpr uint8_t kChoiceOptB = 0x04;
constexpr uint8_t kChoiceOptC = 0x01;
constexpr uint8_t kChoiceOptPair = 0x02;

// Data bytes.
constexpr uint8_t kHostZero = 0xF0;

inline bool isOrder(uint8_t b) { return b < 0x20 && b != 0x00; }
// An order byte that is not SO/SI: those two are data (stored as null).
inline bool endsData(uint8_t b) { return isOrder(b) && b != kShiftOut && b != kShiftIn; }
inline uint8_t dataByte(uint8_t b) { return (b == kShiftOut || b == kShiftIn) ? 0x00 : b; }

} // namespace zep::core::code
