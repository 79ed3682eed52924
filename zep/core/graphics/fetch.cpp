#include "zep/core/graphics/fetch.h"

#include "common/safefile.h"
#include "common/text.h"
#include "hostlink/frames.h"
#include "hostlink/protocol.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zep::core {

namespace {

constexpr long kTimeTolerance = 2; // seconds: file times of 2-second resolution
constexpr mode_t kFileMode = 0600;

// The path levels of names already confined, "/" or "\" between them.
std::vector<std::string> levels(const std::vector<std::string>& names)
{
    std::vector<std::string> out;
    for (const std::string& name : names)
        for (std::string& part : zep::confinedParts(hostNameToPath(name)))
            out.push_back(std::move(part));
    return out;
}

// The folder of the file below the download folder, made where missing.
Fd openFolder(const PrivatePlace& place, const std::vector<std::string>& folders)
{
    Fd dir = place.open(true);
    for (const std::string& level : folders) {
        if (!dir)
            break;
        dir = openPrivateFolderAt(dir.get(), level, true);
    }
    return dir;
}

} // namespace

FileDescription readFileDescription(const uint8_t* p) { return {hostlink::getBE32(p), hostlink::getBE32(p + 4)}; }

std::string hostNameToPath(std::string_view name)
{
    name = name.substr(0, name.find('\0'));
    std::string path = cp1252ToUtf8(trimRight(name));
    for (char& c : path)
        if (c == '\\')
            c = '/';
    return path;
}

bool confinedHostName(std::string_view name)
{
    std::string cut(trimRight(name.substr(0, name.find('\0'))));
    return cut.empty() || !zep::confinedParts(cut).empty();
}

bool sendFetchAnswer(FrameChannel& link, uint8_t answer) { return link.send(&answer, 1); }

FetchResult DeclineFetch::fetch(FrameChannel& link, const std::vector<std::string>&, FileDescription)
{
    return {sendFetchAnswer(link, hostlink::kFetchCurrent), {}};
}

FetchResult CachedFetch::fetch(FrameChannel& link, const std::vector<std::string>& names, FileDescription d)
{
    auto refuse = [&] { return FetchResult{sendFetchAnswer(link, hostlink::kFetchCurrent), {}}; };
    for (const std::string& name : names)
        if (!confinedHostName(name))
            return refuse();
    if (names.empty() || d.size > hostlink::kMaxHostFile)
        return refuse();
    std::vector<std::string> fileLevels = levels({names.back()});
    if (fileLevels.empty())
        return refuse();
    std::vector<std::string> parts = levels(std::vector<std::string>(names.begin(), names.end() - 1));
    std::string file = fileLevels.back();
    parts.insert(parts.end(), fileLevels.begin(), fileLevels.end() - 1);
    std::string path = place_.path();
    for (const std::string& p : parts)
        path += "/" + p;
    path += "/" + file;

    Fd dir = openFolder(place_, parts);
    if (!dir)
        return refuse();
    struct stat st {};
    if (::fstatat(dir.get(), file.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)
        && st.st_uid == ::geteuid() && uint64_t(st.st_size) == d.size
        && std::labs(long(st.st_mtime) - long(d.date)) < kTimeTolerance)
        return {sendFetchAnswer(link, hostlink::kFetchCurrent), path};

    ::unlinkat(dir.get(), file.c_str(), 0);
    Fd out = createAt(dir.get(), file, kFileMode);
    if (!out)
        return refuse();
    auto discard = [&] {
        out.reset();
        ::unlinkat(dir.get(), file.c_str(), 0);
    };
    if (!sendFetchAnswer(link, hostlink::kFetchSend)) {
        discard();
        return {false, {}};
    }
    std::vector<uint8_t> buf(hostlink::kMessageCapacity);
    uint64_t total = 0;
    bool written = true;
    do {
        int n = link.receive(buf.data(), hostlink::kMessageCapacity);
        if (n < 0) {
            discard();
            return {false, {}};
        }
        if (written && !writeAll(out.get(), buf.data(), std::size_t(n)))
            written = false;
        total += uint64_t(n);
    } while (total < d.size);
    if (!written) {
        discard();
        return {true, {}};
    }
    timespec times[2] = {{time_t(d.date), 0}, {time_t(d.date), 0}};
    ::futimens(out.get(), times);
    return {true, path};
}

} // namespace zep::core
