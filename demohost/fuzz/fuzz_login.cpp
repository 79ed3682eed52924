// Feeds arbitrary client bytes to the server's login (both dialects on one
// port, with and without an update list) and to its parsing of inbound 5250
// records and saved-screen images.
#include "demohost/codec.h"
#include "demohost/handshake.h"
#include "demohost/inbound.h"
#include "demohost/peer.h"
#include "demohost/trace.h"
#include "hostlink/connection.h"

#include <sys/socket.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace {

const demohost::HostCodec& codec()
{
    static const demohost::HostCodec c = *demohost::HostCodec::make(297);
    return c;
}

demohost::Expect screen(uint8_t mode)
{
    demohost::Expect ex;
    ex.fields = {{5, 10, 3, 1, false}, {6, 2, 2, 2, false}, {8, 4, 1, 3, true}, {24, 70, 20, 4, false}};
    ex.read = demohost::ds::ReadKind((mode >> 1) % 3);
    ex.errorShown = mode & 0x08;
    if (mode & 0x10) {
        ex.rows = 27;
        ex.cols = 132;
    }
    return ex;
}

// A small update folder (a program, a file in a sub-folder, an empty file),
// removed when the fuzzer ends.
struct UpdateFolder {
    std::string path;
    UpdateFolder()
    {
        char tmpl[] = "/tmp/fuzz_updatesXXXXXX";
        path = ::mkdtemp(tmpl) ? tmpl : "";
        if (path.empty())
            return;
        std::filesystem::create_directories(path + "/interne");
        std::ofstream(path + "/zep") << "ELF";
        std::ofstream(path + "/interne/web.gif") << std::string(40000, 'g');
        std::ofstream(path + "/vide.txt");
    }
    ~UpdateFolder()
    {
        std::error_code ec;
        if (!path.empty())
            std::filesystem::remove_all(path, ec);
    }
};

const std::string& updateFolder()
{
    static const UpdateFolder folder;
    return folder.path;
}

void login(const uint8_t* data, std::size_t size, bool scramble, bool updates)
{
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0)
        return;
    std::thread client([&] {
        std::size_t off = 0;
        while (off < size) {
            ssize_t n = ::send(fds[0], data + off, size - off, MSG_NOSIGNAL);
            if (n <= 0)
                break;
            off += std::size_t(n);
        }
        ::shutdown(fds[0], SHUT_WR);
        // Takes what the server sends, so it never waits on a full socket.
        char sink[4096];
        while (::recv(fds[0], sink, sizeof sink, 0) > 0) {
        }
    });
    static demohost::Trace trace("", true);
    {
        hostlink::Connection conn(fds[1]);
        demohost::Peer peer(conn, 1, trace, codec());
        demohost::HandshakeSettings settings{scramble};
        if (updates)
            settings.updateFolder = updateFolder();
        demohost::handshake(peer, settings);
        conn.release(); // closed below, once the client is done
    }
    ::shutdown(fds[1], SHUT_RDWR);
    client.join();
    ::close(fds[0]);
    ::close(fds[1]);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t mode = data[0];
    ++data;
    --size;
    login(data, size, mode & 1, mode & 0x20);
    const std::vector<uint8_t> record(data, data + size);
    demohost::parseInbound(record, screen(mode));
    std::string why;
    demohost::validSavedImage(record, &why);
    return 0;
}
