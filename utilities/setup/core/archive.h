#pragma once
// The installer's archive on disk: a private temporary folder, the ZIP unpacked into
// it, and the script read from it.

#include "script.h"

#include <string>
#include <string_view>

namespace setup {

// A folder made with mkdtemp under the platform's temporary folder (mode 0700),
// removed with everything in it by remove() or when the object goes.
class TempFolder {
public:
    TempFolder() = default;
    ~TempFolder() { remove(); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // Empty on success, else the French message.
    std::string create();
    void remove();
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Writes zip as TMP.ZIP into folder, unpacks every item there and deletes TMP.ZIP.
// An item that would land outside folder is refused. Empty on success, else the
// French message.
std::string unpackArchive(std::string_view zip, const std::string& folder);

inline constexpr const char* kScriptName = "monscript.txt";
inline constexpr const char* kSaveFileName = "ZEP_INSTAL.SVF";
// First bytes of the stand-in save file of a build made without the real one.
inline constexpr std::string_view kPlaceholderMark = "ZEP-PLACEHOLDER-SAVE-FILE";

// Reads the script of the unpacked archive. Empty on success, else the message.
std::string loadScript(const std::string& folder, Script& script);
// True when the unpacked save file is the build's stand-in.
bool carriesPlaceholder(const std::string& folder);

} // namespace setup
