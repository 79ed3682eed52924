#include "demohost/graphics.h"

#include "demohost/peer.h"

#include "hostlink/frames.h"
#include "hostlink/protocol.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace demohost {

namespace {
constexpr std::size_t kFileChunk = kMaxFrame;

std::string hex(const std::vector<uint8_t>& v)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (uint8_t b : v) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}
} // namespace

std::vector<uint8_t> GraphicsScript::name(std::string_view utf8) const
{
    std::vector<uint8_t> v = text(utf8);
    v.resize(hostlink::kHostNameSize, codec_->hostByte(U' '));
    return v;
}

std::vector<uint8_t> GraphicsScript::description(const std::string& path)
{
    std::vector<uint8_t> d(hostlink::kFileDescriptionSize, 0);
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        hostlink::putBE32(d.data(), uint32_t(st.st_size));
        hostlink::putBE32(d.data() + 4, uint32_t(st.st_mtime));
    }
    return d;
}

void GraphicsScript::frame(std::vector<uint8_t> bytes)
{
    steps_.push_back({GraphicsStep::Kind::Frame, std::move(bytes), {}, {}, true});
}

void GraphicsScript::request(std::string_view screenText, int length)
{
    std::vector<uint8_t> expected = text(screenText);
    expected.resize(std::size_t(length), codec_->hostByte(U' '));
    steps_.push_back({GraphicsStep::Kind::Request, std::move(expected), {}, {}, true});
}

void GraphicsScript::serve(const std::string& path, std::string name, bool allowed)
{
    // Read now, beside the description just made of it.
    std::ifstream file(path, std::ios::binary);
    std::vector<uint8_t> content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    steps_.push_back({GraphicsStep::Kind::File, std::move(content), path, std::move(name), allowed});
}

bool GraphicsScript::run(Peer& peer, const FetchLog& log) const
{
    std::vector<uint8_t> in;
    for (const GraphicsStep& s : steps_) {
        switch (s.kind) {
        case GraphicsStep::Kind::Frame:
            if (!peer.send(s.bytes.data(), s.bytes.size(), "objet graphique"))
                return false;
            break;
        case GraphicsStep::Kind::Request:
            if (peer.receive(in, "texte demandé") != Rx::Ok)
                return false;
            if (in != s.bytes)
                peer.fault("texte demandé " + hex(in) + " au lieu de " + hex(s.bytes));
            break;
        case GraphicsStep::Kind::File: {
            if (peer.receive(in, "réponse à la description", 1) != Rx::Ok)
                return false;
            uint8_t answer = in.size() == 1 ? in[0] : 0xFF;
            if (log)
                log({s.name, answer});
            if (answer != hostlink::kFetchSend) {
                if (answer != hostlink::kFetchCurrent)
                    peer.fault("réponse à la description de " + s.name + " : " + hex(in));
                break;
            }
            if (!s.allowed)
                peer.fault("fichier hors du dossier de téléchargement demandé : " + s.name);
            // At least one frame, also for an empty file.
            std::size_t at = 0;
            do {
                std::vector<uint8_t> chunk(s.bytes.begin() + long(at),
                                           s.bytes.begin() + long(std::min(s.bytes.size(), at + kFileChunk)));
                if (!peer.send(chunk.data(), chunk.size(), "contenu de fichier"))
                    return false;
                at += chunk.size();
            } while (at < s.bytes.size());
            break;
        }
        }
    }
    return true;
}

} // namespace demohost
