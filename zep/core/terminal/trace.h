#pragma once
// Session trace file: the hexadecimal dumps of the messages in both directions.

#include "common/safefile.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zep::core {

// Creates the session trace file new, for reading and writing: a file (or a
// link) already at path is removed, never followed; the new one is private
// (0600), since it holds every screen. A descriptor, or -1.
int createTraceFile(const std::string& path);

// Current local time as the trace shows it (HH:MM:SS).
std::string traceTime();

// Lines of 16 bytes: " XX" per byte, then " = " and the bytes as PC text (bytes
// below 0x40 or above 0xF9 shown as the host blank, then translated through
// tabhote); a short last line is padded. Every line ends with CR LF.
std::string traceDump(std::span<const uint8_t> bytes, std::span<const uint8_t, 256> tabhote);

// What the receive loop appends for a host message: "\r\nServeur=>Client <time> TT",
// then for type 0 " <length>\r\n" and the dump of the body, else "\r\n".
std::string traceFromHost(uint8_t type, std::span<const uint8_t> body, std::span<const uint8_t, 256> tabhote,
                          const std::string& time = traceTime());
// What a keep-alive appends: "\r\nKeep Alive Client=>Serveur <time> 02\r\n".
std::string traceKeepAlive(const std::string& time = traceTime());

// The type-0 messages received from the host, in order, read back from a trace
// file's text ("Serveur=>Client <time> 00 <length>" and its dump lines).
std::vector<std::vector<uint8_t>> hostMessagesFromTrace(std::string_view text);

// host_port_device.txt; a separator or control character in a part (the device
// name comes from the host) becomes '_', so the file stays in its folder.
std::string traceFileName(const std::string& host, const std::string& port, const std::string& device);

// The trace file of a session: every append reaches the disk at once.
class TraceFile {
public:
    // Deletes an existing file and creates a new private one (createTraceFile).
    // False (no trace) on failure.
    bool open(const std::string& path);
    void close();
    bool isOpen() const { return file_ != nullptr; }
    void append(std::string_view text);

private:
    zep::File file_;
};

} // namespace zep::core
