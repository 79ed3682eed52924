#pragma once
// PC file names of transfer results: their parts and the archive beside them.

#include <string>

namespace zeplink {

// Up to and including the last '/', or empty.
std::string folderPart(const std::string& path);
// After the last '/'.
std::string fileNamePart(const std::string& path);
// The extension of the file-name part (from its last '.') replaced by ext, or ext appended.
std::string replaceExtension(const std::string& path, const std::string& ext);

} // namespace zeplink
