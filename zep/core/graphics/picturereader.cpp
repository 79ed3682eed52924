// The screen picture and session picture messages, and which background the
// window shows: the session picture in mode 2, else the screen picture, else the
// session picture in mode 1, else the user's own.

#include "zep/core/graphics/graphics.h"
#include "zep/core/graphics/messageframes.h"

#include "hostlink/protocol.h"

namespace zep::core {

namespace {
constexpr std::size_t kScreenNames = 0;
constexpr std::size_t kScreenDescription = 20;
constexpr std::size_t kScreenFileName = 28;
constexpr std::size_t kSessionDescription = 0;
constexpr std::size_t kSessionFileName = 8;
constexpr int kRemoveFrame = 1; // a one-byte frame removes the screen picture, or sets the mode
} // namespace

GraphicsLayer::GraphicsLayer(std::string programFolder, std::string downloadFolder, FileFetch& fetch,
                             GraphicsDisplay& display)
    : interne_(std::move(programFolder) + "/interne/"), downloadFolder_(std::move(downloadFolder)), fetch_(fetch),
      display_(display)
{
}

void GraphicsLayer::clearObjects()
{
    objects_ = ObjectTable();
    leftOut_.clear();
}

bool GraphicsLayer::handleScreenPicture(FrameChannel& link, std::span<const uint8_t, 256> tabhote)
{
    MessageFrames f(link, frame_, tabhote);
    int n = f.next(hostlink::kMessageCapacity);
    if (n <= 0)
        return false;
    PictureState& p = pictures_;
    if (n == kRemoveFrame) {
        if (p.screenPicture.empty())
            return true;
        p.screenPicture.clear();
        bool session = p.sessionMode == hostlink::kSessionPictureFallback
                       || p.sessionMode == hostlink::kSessionPictureAlways;
        display_.loadBackground(session ? p.sessionPicture : std::string());
        return true;
    }
    FileDescription d = readFileDescription(f.at(kScreenDescription));
    std::vector<std::string> names{f.name(kScreenNames), f.name(kScreenNames + hostlink::kHostNameSize),
                                   f.rest(kScreenFileName)};
    FetchResult r = fetch_.fetch(link, names, d);
    if (!r.connected)
        return false;
    p.screenPicture = r.path;
    if (p.sessionMode != hostlink::kSessionPictureAlways)
        display_.loadBackground(p.screenPicture);
    else
        display_.remeasureBackground();
    return true;
}

bool GraphicsLayer::handleSessionPicture(FrameChannel& link, std::span<const uint8_t, 256> tabhote)
{
    MessageFrames f(link, frame_, tabhote);
    int n = f.next(hostlink::kMessageCapacity);
    if (n <= 0)
        return false;
    PictureState& p = pictures_;
    uint8_t mode = f.byte(0);
    if (n == kRemoveFrame && mode == hostlink::kSessionPictureNone) {
        p.sessionMode = mode;
        if (!p.sessionPicture.empty()) {
            p.sessionPicture.clear();
            display_.loadBackground(p.screenPicture);
        }
        return true;
    }
    uint8_t newMode = p.sessionMode;
    if (n == kRemoveFrame && (mode == hostlink::kSessionPictureFallback || mode == hostlink::kSessionPictureAlways))
        newMode = mode;
    if (f.next(hostlink::kMessageCapacity) < 0)
        return false;
    FileDescription d = readFileDescription(f.at(kSessionDescription));
    FetchResult r = fetch_.fetch(link, {f.rest(kSessionFileName)}, d);
    if (!r.connected)
        return false;
    p.sessionMode = newMode;
    p.sessionPicture = r.path;
    bool screen = !p.screenPicture.empty();
    if (newMode == hostlink::kSessionPictureAlways || (newMode == hostlink::kSessionPictureFallback && !screen))
        display_.loadBackground(p.sessionPicture);
    else if (newMode == hostlink::kSessionPictureFallback)
        display_.loadBackground(p.screenPicture);
    else
        display_.remeasureBackground();
    return true;
}

} // namespace zep::core
