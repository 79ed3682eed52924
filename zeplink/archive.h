#pragma once
// A ZIP archive holding one deflated file.

#include <string>

namespace zeplink {

// Writes archive with one entry named entryName holding file. On failure the
// partial archive is removed and false returned.
bool zipOneFile(const std::string& archive, const std::string& file, const std::string& entryName);

} // namespace zeplink
