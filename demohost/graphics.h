#pragma once
// The host side of the graphical messages (object definitions, screen picture,
// session picture): the frames of one message written as a script, the client's
// request texts checked on the way, and files served through the fetch exchange.

#include "demohost/codec.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace demohost {

class Peer;

// A file description and the client's answer to it.
struct FetchRecord {
    std::string name; // as the script names the file
    uint8_t answer = 0;
};
using FetchLog = std::function<void(const FetchRecord&)>;

struct GraphicsStep {
    enum class Kind {
        Frame,   // bytes sent
        Request, // the client sends bytes (a screen text it read)
        File,    // the client answers a description; path sent when asked for
    };
    Kind kind = Kind::Frame;
    std::vector<uint8_t> bytes; // Frame: sent; Request: expected; File: the content
    std::string path;
    std::string name;
    bool allowed = true; // File: false when a correct client must refuse it
};

class GraphicsScript {
public:
    explicit GraphicsScript(const HostCodec& codec) : codec_(&codec) {}

    // ---- Pieces of frames ----
    std::vector<uint8_t> text(std::string_view utf8) const { return codec_->fromUtf8(utf8); }
    // A 10-character name, padded with host blanks.
    std::vector<uint8_t> name(std::string_view utf8) const;
    // Size and modification time of a local file, big-endian (zeros when missing).
    static std::vector<uint8_t> description(const std::string& path);

    // ---- Steps ----
    void frame(std::vector<uint8_t> bytes);
    void kind(std::string_view code) { frame(text(code)); }
    void end() { frame({0, 0, 0}); }
    void reset() { frame({1, 0, 0}); }
    // The client sends the length cells from where the host wrote text.
    void request(std::string_view screenText, int length);
    // The client answers the description just sent; allowed false: it must refuse.
    void serve(const std::string& path, std::string name, bool allowed = true);

    const std::vector<GraphicsStep>& steps() const { return steps_; }
    // Runs the steps over the connection; false when it failed. A request that
    // differs or a refused file asked for is a fault of the client, traced.
    bool run(Peer& peer, const FetchLog& log) const;

private:
    const HostCodec* codec_;
    std::vector<GraphicsStep> steps_;
};

} // namespace demohost
