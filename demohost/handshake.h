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
//
// With an update folder the flag must say whether a list follows, which only
// the terminal may be told: the server first waits a moment for a frame. Only
// the terminal sends one before the flag; it then gets the 2-byte flag frame and
// the list. A client that stays silent gets the 1-byte flag as above.

#include "demohost/peer.h"
#include "demohost/updates.h"

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace demohost {

class UserFile;

// Command: the second connection of a terminal session (its command channel),
// which sends the session identifier in place of the code page.
enum class Dialect { Library, Terminal, Command };

struct LoginResult {
    bool ok = false;
    Dialect dialect = Dialect::Library;
    std::string user;
    std::string password;    // kept only long enough to check it
    std::string displayName; // terminal: the device asked for (blank: any)
    bool graphical = false;
    std::array<uint8_t, 256> tabhote{};
    // The terminal was offered the update list: what it took. A final byte of 1
    // means it replaced its own program and ends here.
    std::optional<UpdateExchange> updates;
    std::vector<uint8_t> sessionId; // command channel: the identifier as received (host code)
};

struct HandshakeSettings {
    bool scramble = true;
    std::string updateFolder; // empty: no update list
    // How long a terminal may take to speak first, and each step of its update.
    std::chrono::milliseconds terminalWait{1000};
    std::chrono::seconds updateStep{30};
};

// Runs the opening up to the credentials (the answer is the caller's). A first
// frame of 26 bytes in place of the 4-byte code page is a command channel's
// session identifier, scrambled as the server scrambles.
LoginResult handshake(Peer& peer, const HandshakeSettings& settings);

} // namespace demohost
