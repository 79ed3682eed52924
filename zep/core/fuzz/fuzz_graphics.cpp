// Any frames after a message type of 1, 2 or 4, over any screen: the readers must
// stay inside their buffers, and every file they write stays in the download folder.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <vector>

#include <unistd.h>

#include "zep/core/graphics/graphics.h"
#include "zep/core/graphics/objectactions.h"
#include "zep/core/graphics/picturesize.h"
#include "zep/core/terminal/screen.h"

#include "hostlink/protocol.h"

namespace {

using namespace zep::core;
namespace fs = std::filesystem;

// Frames from the input; the connection ends when they run out.
class InputChannel : public FrameChannel {
public:
    std::deque<std::vector<uint8_t>> frames;
    int receive(uint8_t* buf, int capacity) override
    {
        if (frames.empty())
            return -1;
        std::vector<uint8_t> f = std::move(frames.front());
        frames.pop_front();
        int n = std::min<int>(capacity, int(f.size()));
        std::copy_n(f.begin(), n, buf);
        return n;
    }
    bool send(uint8_t*, int) override { return true; }
};

struct Places {
    fs::path base = fs::temp_directory_path() / ("zep_fuzz_graphics_" + std::to_string(::getpid()));
    fs::path download = base / "dl";
    Places() { fs::create_directories(download); }
    ~Places()
    {
        std::error_code ec;
        fs::remove_all(base, ec);
    }
};

Places& places()
{
    static Places p;
    return p;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    Screen screen;
    bool large = in.ConsumeBool();
    screen.setGeometry(large ? kMaxRows : kSmallRows, large ? kMaxCols : kSmallCols);
    screen.state.firstCol = in.ConsumeIntegral<uint8_t>();
    screen.state.lastCol = in.ConsumeIntegral<uint8_t>();
    std::vector<uint8_t> cells = in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange<size_t>(0, kMaxCells));
    std::copy(cells.begin(), cells.end(), screen.displayBuffer.begin());
    std::copy(cells.begin(), cells.end(), screen.hostBuffer.begin());
    std::array<uint8_t, 256> tab{};
    for (int i = 0; i < 256; ++i)
        tab[std::size_t(i)] = uint8_t(i);

    Places& p = places();
    static int runs = 0;
    if (++runs % 500 == 0) {
        std::error_code ec;
        fs::remove_all(p.download, ec);
    }
    CachedFetch fetch(zep::PrivatePlace{p.base.string(), {"dl"}});
    GraphicsDisplay display;
    GraphicsLayer layer(p.base.string(), p.download.string(), fetch, display);

    InputChannel link;
    while (in.remaining_bytes() > 0) {
        size_t n = in.ConsumeIntegralInRange<size_t>(0, 64);
        link.frames.push_back(in.ConsumeBytes<uint8_t>(n));
    }
    for (int round = 0; round < 3 && !link.frames.empty(); ++round) {
        uint8_t type = link.frames.front().empty() ? 1 : link.frames.front()[0] % 3;
        if (type == 0)
            layer.handleObjectMessage(link, screen, tab);
        else if (type == 1)
            layer.handleScreenPicture(link, tab);
        else
            layer.handleSessionPicture(link, tab);
    }
    // What a double-click would build, for every object made.
    for (int i = 0; i < layer.objects().created(); ++i) {
        actionFor(layer.objects()[i], p.base.string());
        pictureSizeFromFile(layer.objects()[i].pictureFile);
    }
    // Nothing may land beside the download folder.
    for (const auto& entry : fs::directory_iterator(p.base))
        if (entry.path() != p.download)
            std::abort();
    return 0;
}
