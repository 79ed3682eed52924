#pragma once
// Inbound records of a terminal session, checked against the screen that
// asked for them.

#include "demohost/stream5250.h"

#include "hostlink/protocol.h"

#include <cstdint>
#include <string>
#include <vector>

namespace demohost {

constexpr uint8_t AID_F1 = 0x31;
constexpr uint8_t AID_F24 = 0xBC;
constexpr uint8_t AID_F13 = 0xB1;
constexpr uint8_t AID_ENTER = 0xF1;
constexpr uint8_t AID_HELP = 0xF3;
constexpr uint8_t AID_ROLL_DOWN = 0xF4;
constexpr uint8_t AID_ROLL_UP = 0xF5;
constexpr uint8_t AID_F3 = 0x33;
constexpr uint8_t AID_F5 = 0x35;
constexpr uint8_t AID_F6 = 0x36;
constexpr uint8_t AID_F7 = 0x37;
constexpr uint8_t AID_F8 = 0x38;
constexpr uint8_t AID_F9 = 0x39;
constexpr uint8_t AID_F10 = 0x3A;
constexpr uint8_t AID_F12 = 0x3C;
constexpr uint8_t AID_SYSREQ = 0x00;
constexpr uint8_t AID_HELP_IN_ERROR = 0x03;
constexpr uint8_t AID_ATTN = 0xFF;

struct Inbound {
    enum Kind { Aid, HelpInError, Attn, SysReq, Bad } kind = Bad;
    int row = 0, col = 0;
    uint8_t aid = 0;
    // Field data by position in the screen's field table; empty entries were not sent.
    std::vector<std::vector<uint8_t>> fields;
    bool anyField = false;
    std::vector<uint8_t> option; // System Request option, host digits
    int errorCode = 0;           // Help in error
    std::string problem;         // why a record is Bad
};

struct Expect {
    std::vector<ds::Field> fields; // the client's table, sorted
    ds::ReadKind read = ds::ReadKind::None;
    int rows = 24, cols = 80;
    bool errorShown = false;
};

// Any byte sequence is accepted as input; what does not fit is Bad with a reason.
Inbound parseInbound(const std::vector<uint8_t>& rec, const Expect& expect);

// A saved-screen image: the state, the buffer, one record per field.
bool validSavedImage(const std::vector<uint8_t>& image, std::string* why);

} // namespace demohost
