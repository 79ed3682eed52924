#include "zep/core/graphics/picturesize.h"

#include "common/safefile.h"
#include "common/text.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <vector>

namespace zep::core {

namespace {

constexpr uint8_t kMarkerStart = 0xFF;
constexpr uint8_t kBaselineFrame = 0xC0;
// Offsets from the FF of FF C0.
constexpr std::size_t kJpegHeight = 5;
constexpr std::size_t kJpegWidth = 7;
constexpr std::size_t kJpegNeeded = kJpegWidth + 2;
constexpr std::size_t kGifWidth = 6, kGifHeight = 8;
constexpr std::size_t kBmpWidth = 18, kBmpHeight = 22;
constexpr std::size_t kIcoWidth = 6, kIcoHeight = 7;
// A header big enough for every format but JPEG, which is searched.
constexpr std::size_t kHeaderBytes = 32;
constexpr std::size_t kReadBlock = 64 * 1024;

uint16_t le16(std::span<const uint8_t> b, std::size_t at) { return uint16_t(b[at] | (b[at + 1] << 8)); }
uint16_t be16(std::span<const uint8_t> b, std::size_t at) { return uint16_t((b[at] << 8) | b[at + 1]); }

std::optional<PictureSize> checked(PictureSize s)
{
    if (s.width == 0)
        return std::nullopt;
    return s;
}

// The JPEG size from the first FF C0 of the file, read block by block.
std::optional<PictureSize> jpegSizeFromFile(std::FILE* f)
{
    // Bytes not yet searched, from the last FF that may start a marker.
    std::vector<uint8_t> window;
    std::vector<uint8_t> block(kReadBlock);
    for (;;) {
        std::size_t n = std::fread(block.data(), 1, block.size(), f);
        if (n == 0)
            return std::nullopt;
        window.insert(window.end(), block.begin(), block.begin() + long(n));
        for (std::size_t i = 0; i + 1 < window.size(); ++i) {
            if (window[i] != kMarkerStart || window[i + 1] != kBaselineFrame)
                continue;
            // The marker is found: the size fields may still be in the next block.
            while (window.size() < i + kJpegNeeded) {
                std::size_t more = std::fread(block.data(), 1, block.size(), f);
                if (more == 0)
                    return std::nullopt;
                window.insert(window.end(), block.begin(), block.begin() + long(more));
            }
            std::span<const uint8_t> w(window);
            return checked({be16(w, i + kJpegWidth), be16(w, i + kJpegHeight)});
        }
        // Keep the last byte: it may be the FF of a marker cut by the block.
        uint8_t last = window.back();
        window.assign(1, last);
    }
}

std::string extensionOf(const std::string& path)
{
    std::size_t slash = path.find_last_of('/');
    std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    return upperCp1252(path.substr(dot));
}

} // namespace

std::optional<PictureSize> pictureSizeFromBytes(const std::string& extension, std::span<const uint8_t> b)
{
    if (extension == ".JPG") {
        for (std::size_t i = 0; i + 1 < b.size(); ++i) {
            if (b[i] != kMarkerStart || b[i + 1] != kBaselineFrame)
                continue;
            if (i + kJpegNeeded > b.size())
                return std::nullopt;
            return checked({be16(b, i + kJpegWidth), be16(b, i + kJpegHeight)});
        }
        return std::nullopt;
    }
    if (extension == ".GIF" && b.size() >= kGifHeight + 2)
        return checked({le16(b, kGifWidth), le16(b, kGifHeight)});
    if (extension == ".BMP" && b.size() >= kBmpHeight + 2)
        return checked({le16(b, kBmpWidth), le16(b, kBmpHeight)});
    if (extension == ".ICO" && b.size() > kIcoHeight)
        return checked({b[kIcoWidth], b[kIcoHeight]});
    return std::nullopt;
}

std::optional<PictureSize> pictureSizeFromFile(const std::string& path)
{
    std::string ext = extensionOf(path);
    if (ext != ".JPG" && ext != ".GIF" && ext != ".BMP" && ext != ".ICO")
        return std::nullopt;
    zep::File f(std::fopen(path.c_str(), "rb"));
    if (!f)
        return std::nullopt;
    if (ext == ".JPG")
        return jpegSizeFromFile(f.get());
    std::array<uint8_t, kHeaderBytes> head{};
    std::size_t n = std::fread(head.data(), 1, head.size(), f.get());
    return pictureSizeFromBytes(ext, std::span<const uint8_t>(head.data(), n));
}

bool pictureWithinBounds(int64_t width, int64_t height)
{
    return width >= 1 && height >= 1 && width <= kMaxPictureSide && height <= kMaxPictureSide
           && width * height <= kMaxPicturePixels;
}

ObjectGeometry objectGeometry(int cellWidth, int cellHeight, int col, int row, int widthCols,
                              std::optional<PictureSize> size)
{
    ObjectGeometry g;
    g.imageWidth = cellWidth * widthCols;
    const double height = size ? double(size->height) / double(size->width) * double(g.imageWidth) : g.imageWidth;
    const bool sizeOk = !size || pictureWithinBounds(size->width, std::max<int>(size->height, 1));
    if (!sizeOk || g.imageWidth > kMaxPictureSide || height > kMaxPictureSide
        || double(g.imageWidth) * height > double(kMaxPicturePixels)) {
        g.empty = true;
        g.imageWidth = std::min(g.imageWidth, kMaxPictureSide);
        g.imageHeight = g.imageWidth;
    } else {
        g.imageHeight = int(height);
    }
    g.clientWidth = g.imageWidth + 2;
    g.clientHeight = g.imageHeight + 2;
    g.left = (col - 1) * cellWidth;
    g.top = (row - 1) * cellHeight;
    return g;
}

} // namespace zep::core
