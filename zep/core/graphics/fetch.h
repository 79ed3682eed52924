#pragma once
// The file fetch of the graphical messages: the host describes a file (folder
// names, file name, size, date), the client answers whether it wants it, and the
// host then sends it in frames. Files land below the download folder and serve as
// its cache across sessions.

#include "zep/core/graphics/framechannel.h"

#include "common/safefile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zep::core {

struct FileDescription {
    uint32_t size = 0;
    uint32_t date = 0; // modification time, seconds since 1970
};

// Reads the 8 bytes of a description (size, then date, big-endian).
FileDescription readFileDescription(const uint8_t* p);

// A host name (PC text, windows-1252) that stays inside the folder it is joined
// to: not absolute (a leading "/" or "\", a drive letter), no ".." part ("\"
// counting as "/"), no control character. An empty name is allowed (it adds no level).
bool confinedHostName(std::string_view name);

// The file-system form of a host name: UTF-8, "\" as "/". Cut at a null byte,
// trailing blanks removed.
std::string hostNameToPath(std::string_view name);

struct FetchResult {
    bool connected = true; // false: a receive failed, the connection is lost
    std::string path;      // the local file, empty when it was refused or not kept
};

class FileFetch {
public:
    virtual ~FileFetch() = default;
    // The exchange for one described file: the answer frame, then the file's frames
    // when it was asked for. names: the folder levels and the file name, host text
    // already translated (windows-1252), the file name last.
    virtual FetchResult fetch(FrameChannel& link, const std::vector<std::string>& names, FileDescription d) = 0;
};

// The fetch of a terminal: a local copy of ours of the same size whose time is
// less than 2 seconds away is current; otherwise the file is asked for, written
// anew, and given the announced time. The download folder is a private place of
// this user, walked down without following a link (folders 0700, files 0600).
// A name that would lead outside it (or an empty file name, or one with a
// control character), a file announced larger than hostlink::kMaxHostFile, or a
// folder that cannot be made is answered as current: nothing is deleted or written.
class CachedFetch : public FileFetch {
public:
    explicit CachedFetch(PrivatePlace downloadFolder) : place_(std::move(downloadFolder)) {}
    FetchResult fetch(FrameChannel& link, const std::vector<std::string>& names, FileDescription d) override;
    std::string folder() const { return place_.path(); }

private:
    PrivatePlace place_;
};

// A fetch that wants no file: every description is answered as current and
// nothing is written. For sessions without windows.
class DeclineFetch : public FileFetch {
public:
    FetchResult fetch(FrameChannel& link, const std::vector<std::string>& names, FileDescription d) override;
};

// Sends the one-byte answer to a description; false when the send failed.
bool sendFetchAnswer(FrameChannel& link, uint8_t answer);

} // namespace zep::core
