// Any bytes from the host on the command channel: the reader stays inside its
// buffers and writes nothing outside its temporary folder.
#include "zep/core/channel/commandchannel.h"

#include "hostlink/frames.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

namespace {

using namespace zep::core;

struct NoWindows : CommandWindows {
    void createPostit(const std::string&, const std::string&, const std::string&) override {}
    void destroyPostits() override {}
    void arrangePostits() override {}
    std::optional<PostitContent> postitContent(const std::string&, const std::string& date) override
    {
        if (date.empty())
            return std::nullopt;
        return PostitContent{0, "{\\rtf1 note}", false}; // a due note only waits
    }
    void postitHeld(int) override {}
    void colourPostit(int, uint32_t) override {}
    std::optional<std::string> chooseFile() override { return std::nullopt; }
    void repaint() override {}
};

// Nothing is run or opened.
struct NoDesktop : Desktop {
    void runCommand(const std::string&, const std::function<bool()>&) override {}
    void open(const std::string&) override {}
    void openFile(const std::string&) override {}
};

// Commands are allowed one time in two, so both roads are taken.
struct EveryOther : CommandConsent {
    bool allowed = false;
    bool commandsAllowed() override { return allowed = !allowed; }
};

// Removed when the fuzzer ends.
struct Folder {
    std::string base = std::filesystem::temp_directory_path().string() + "/fuzz_channel_" + std::to_string(::getpid());
    ~Folder()
    {
        std::error_code ec;
        std::filesystem::remove_all(base, ec);
    }
};

const std::string& base()
{
    static const Folder f;
    return f.base;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    int sv[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0)
        return 0;
    hostlink::LinkState link;
    link.conn = hostlink::Connection(sv[0]);
    for (int i = 0; i < 256; ++i)
        link.tabhote[std::size_t(i)] = link.tabpc[std::size_t(i)] = uint8_t(i);
    // The client's answers are drained so its sends never block.
    std::thread drain([fd = sv[1]] {
        uint8_t b[4096];
        while (::recv(fd, b, sizeof b, 0) > 0) {
        }
    });
    {
        // Frames with the lengths the fuzzer picks, command words made likely.
        static const char* kWords[] = {"*POSTIT   SAVE                ", "*POSTIT   AFFICHE   ", "*POSTIT   CACHE",
                                       "*CMD", "*FICAS", "O ", "", "*POSTIT   AFFICHE             *LAST"};
        hostlink::Connection writer(::dup(sv[1]));
        std::thread feed([&in, &writer] {
            while (in.remaining_bytes() > 0) {
                std::string frame = kWords[in.ConsumeIntegralInRange<int>(0, 7)];
                frame += in.ConsumeRandomLengthString(600);
                if (frame.empty())
                    frame = "x";
                if (hostlink::envtrame(writer, reinterpret_cast<uint8_t*>(frame.data()), int(frame.size()), 0) != 0)
                    break;
            }
            ::shutdown(writer.fd(), SHUT_WR);
            writer.close();
        });
        NoWindows windows;
        NoDesktop desktop;
        EveryOther consent;
        zep::TemporaryFolder folder({base(), {"zep"}}, "session-");
        CommandReader reader(link, folder, windows, desktop, consent);
        reader.run();
        ::shutdown(sv[1], SHUT_RDWR);
        feed.join();
    }
    drain.join();
    link.conn.close();
    ::close(sv[1]);
    return 0;
}
