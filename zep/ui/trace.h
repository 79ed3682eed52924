#pragma once
// The session trace file: hex dumps of the messages of a session.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace zep::ui {


// host_port_device.txt; a separator or control character in a part (the device
// name comes from the host) becomes '_', so the file stays in its folder.
std::string traceFileName(const std::string& host, const std::string& port, const std::string& device);

class TraceFile {
public:
    // Deletes an existing file and creates a new one. False (no trace) on failure.
    bool open(const std::string& path);
    void close();
    bool isOpen() const { return file_ != nullptr; }

    // "\r\nServeur=>Client " time " " type "\r\n"
    void serverType(uint8_t type, const std::string& time);
    // Overwrites the CR LF of the type line with " " length CR LF, then the dump.
    void frameDump(std::span<const uint8_t> frame, std::span<const uint8_t, 256> tabhote);
    // "\r\nKeep Alive Client=>Serveur " time " 02\r\n"
    void keepAlive(const std::string& time);
    void append(std::string_view text);

private:
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, Closer> file_;
};

} // namespace zep::ui
