#pragma once
// Session opening, both dialects on one port.
//
// Both clients send the code page and receive the table; then the library
// client waits for the scramble flag while the terminal client first sends its
// address, port and graphical byte. The server therefore sends the flag (one
// byte: no update list) right after the table and tells the dialects apart by
// the next frame: the terminal's 4-byte address frame is clear, the library's
// password frame is scrambled (its header has a non-zero p1, a period of 1-20
// and a mode of 1-3, and a 4-byte password is followed by the user frame,
// never by the 2-byte port frame of the terminal).

#include "demohost/peer.h"

#include <array>
#include <string>

namespace demohost {

class UserFile;

enum class Dialect { Library, Terminal };

struct LoginResult {
    bool ok = false;
    Dialect dialect = Dialect::Library;
    std::string user;
    std::string password;    // kept only long enough to check it
    std::string displayName; // terminal: the device asked for (blank: any)
    bool graphical = false;
    std::array<uint8_t, 256> tabhote{};
};

struct HandshakeSettings {
    bool scramble = true;
};

// Runs the opening up to the credentials (the answer is the caller's).
LoginResult handshake(Peer& peer, const HandshakeSettings& settings);

} // namespace demohost
