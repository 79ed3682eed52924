#pragma once
// Where an object's picture goes: its natural size read from the file's header,
// and its rectangle on the character grid.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace zep::core {

struct PictureSize {
    uint16_t width = 0;
    uint16_t height = 0;
    friend bool operator==(const PictureSize&, const PictureSize&) = default;
};

// A host's picture beyond these is never decoded nor given a window of its size:
// a few bytes of header may announce gigabytes of pixels.
constexpr int kMaxPictureSide = 8192;
constexpr int64_t kMaxPicturePixels = 32 << 20;
// Both sides at least 1 and within the bounds.
bool pictureWithinBounds(int64_t width, int64_t height);

// The size the header gives, chosen by the extension (any case): ".JPG" the first
// baseline frame marker FF C0 (height at +5, width at +7, big-endian), ".GIF"
// little-endian at 6 and 8, ".BMP" the low 16 bits at 18 and 22, ".ICO" bytes 6
// and 7. Nothing for another extension, a file that cannot be read, a header cut
// short, or a zero width.
std::optional<PictureSize> pictureSizeFromFile(const std::string& path);
// The same over bytes already read, the extension given upper-cased with its dot.
std::optional<PictureSize> pictureSizeFromBytes(const std::string& extension, std::span<const uint8_t> bytes);

// The window of an object in the session window's client pixels: the picture
// (width in cells x cell width, its height in the picture's proportions) inside a
// one-pixel frame.
struct ObjectGeometry {
    int left = 0, top = 0;
    int clientWidth = 0, clientHeight = 0; // picture + 2
    int imageWidth = 0, imageHeight = 0;
    bool empty = false; // the picture is beyond the bounds: the frame shows alone
    friend bool operator==(const ObjectGeometry&, const ObjectGeometry&) = default;
};

// size: nothing when unknown, and the picture is then given a square (its height
// is its width). A picture whose size, or whose image at that width, is beyond
// the bounds gets the empty frame: a square no wider than kMaxPictureSide.
ObjectGeometry objectGeometry(int cellWidth, int cellHeight, int col, int row, int widthCols,
                              std::optional<PictureSize> size);

} // namespace zep::core
