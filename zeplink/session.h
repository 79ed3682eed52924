#pragma once
// The library's process-wide state and its text messages: one session at a
// time, as the exports are used.

#include "workfolder.h"

#include "hostlink/link.h"
#include "hostlink/protocol.h"
#include "hostlink/tlsconfig.h"

#include <cstdint>
#include <string>

namespace zeplink {

// Longest text zenvoi sends (the buffer keeps room for a terminating zero).
constexpr int kMaxText = hostlink::kMessageCapacity - 1;

struct Session {
    hostlink::LinkCode link;      // the login's scrambling and tables
    hostlink::MessageBuffer buffer{};  // every message goes through it
    hostlink::MessageBuffer columns{}; // the column description of the running extraction
    std::string defaultWorkFolder;     // empty: tmp<thread> under the user's private base
    WorkFolder work;                   // current; empty: the default
    std::string scriptPath;            // spreadsheet script, from zexcelvbs

    // What the caller asked for since its last zquoi: the PC file name a host
    // answer may write to.
    int operation = 0;
    int textsSent = 0;
    bool hasRequestedName = false;
    std::string requestedName;
    // Whether the last zsql, zficpc, zficas or zusql ran to its end.
    bool lastDone = false;
    // The caller's own TLS keys (ztls), over tls.ini's.
    hostlink::TlsKeys tlsKeys;

    // zquoi: two bytes, big-endian, never scrambled nor translated.
    void announce(const hostlink::Connection& conn, int code);
    // zenvoi: text up to its first zero, translated. 0 or an errno value.
    int sendText(const hostlink::Connection& conn, const char* text);
    // zrecoi: result of rcvtrame; out gets the translated text and a zero.
    int receiveText(const hostlink::Connection& conn, char* out);

    // Clears the buffer and receives one frame of at most capacity bytes.
    int receive(const hostlink::Connection& conn, int capacity = hostlink::kMessageCapacity);
    // Translates the first n bytes of the buffer to the PC code page.
    void toPc(int n);
    // Sends a PC text translated to the host code page.
    int reply(const hostlink::Connection& conn, const std::string& text);
    // Sends raw bytes as one frame (after copying them into the buffer).
    int sendBytes(const hostlink::Connection& conn, const uint8_t* data, int n);

    // A PC text as the host's bytes.
    std::string toHost(const std::string& pc) const;
    // Host bytes as a PC text.
    std::string toPcText(const std::string& host) const;
};

// Texts sent to the host in place of "OK".
std::string deleteFailedText(const std::string& name);
std::string folderFailedText(const std::string& folder);

// Checks a result file name that a host answer carries (host bytes, as
// received) and clears the way for it: the archive beside it, an older file,
// its folder. The host may only give back, byte for byte, the name the caller
// sent; the file then takes the caller's own name (into name). Returns the
// error text to send in place of "OK", or empty when the file may be written.
std::string prepareResult(Session& s, const std::string& hostName, bool zip, std::string& name,
                          std::string& archive);
// Packs file into archive (one entry) at low thread priority and removes file
// when the archive exists. Returns an error text, or empty.
std::string packResult(const std::string& file, const std::string& archive);

} // namespace zeplink
