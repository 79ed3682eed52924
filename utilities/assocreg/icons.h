#pragma once
// The icons of the file types and programs, drawn when the project is built and linked in.

#include <cstddef>
#include <span>

namespace zep::assocreg {

struct IconFile {
    const char* path;             // below the data folder, e.g. "icons/hicolor/48x48/apps/zep.png"
    const unsigned char* data;    // PNG bytes
    std::size_t size;
};

std::span<const IconFile> iconFiles();

} // namespace zep::assocreg
