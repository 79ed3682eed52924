#include "update.h"

#include "codepage.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <utime.h>

namespace hostlink {

namespace fs = std::filesystem;

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

} // namespace

std::vector<UpdateEntry> parseUpdateList(const uint8_t* frame, int length, const uint8_t* tabhote)
{
    std::vector<UpdateEntry> out;
    std::size_t pos = 0;
    std::size_t len = length > 0 ? std::size_t(length) : 0;
    while (pos + 2 <= len) {
        std::size_t nameLen = getBE16(frame + pos);
        if (nameLen == 0)
            break;
        if (pos + 10 + nameLen > len)
            break;
        UpdateEntry e;
        e.size = getBE32(frame + pos + 2);
        e.time = getBE32(frame + pos + 6);
        std::string name(reinterpret_cast<const char*>(frame + pos + 10), nameLen);
        traduit(unsigned(name.size()), reinterpret_cast<uint8_t*>(name.data()), tabhote);
        e.hostName = std::move(name);
        pos += 10 + nameLen;
        if (nameLen <= kMaxUpdateName)
            out.push_back(std::move(e));
    }
    return out;
}

bool isSafeUpdateName(const std::string& name)
{
    if (name.empty() || name[0] == '/' || name[0] == '\\')
        return false;
    if (name.size() >= 2 && name[1] == ':')
        return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = name.size();
        if (name.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return name.find('\0') == std::string::npos;
}

bool rcvfic(const LinkState& link, const UpdateEntry& entry, const std::string& programFolder,
            const std::string& programPath, UpdateUi& ui)
{
    if (!isSafeUpdateName(entry.hostName))
        return false;
    std::string local = programFolder + "/" + entry.hostName;
    struct stat st;
    if (::stat(local.c_str(), &st) == 0 && int64_t(entry.time) - int64_t(st.st_mtime) <= 1)
        return false;

    std::string marker = programFolder + "/" + kUpdateMarker;
    if (!fs::exists(marker))
        std::unique_ptr<std::FILE, FileCloser>(std::fopen(marker.c_str(), "wb"));

    ui.showDownload(true, "T\xE9l\xE9" "chargement " + local, entry.size);

    bool replacesProgram = false;
    std::error_code ec;
    if (!programPath.empty()
        && (fs::path(local).lexically_normal() == fs::path(programPath).lexically_normal()
            || fs::equivalent(local, programPath, ec))) {
        replacesProgram = true;
        local.back() = '_';
    }
    fs::remove(local, ec);
    fs::create_directories(fs::path(local).parent_path(), ec);

    MessageBuffer buf{};
    std::size_t n = std::min(entry.hostName.size(), buf.size());
    std::copy_n(entry.hostName.begin(), n, buf.begin());
    traduit(unsigned(n), buf.data(), link.tabpc.data());
    link.send(buf.data(), int(n));

    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(local.c_str(), "wb"));
    uint32_t total = 0;
    do {
        buf.fill(0);
        int r = link.receive(buf.data(), kMessageCapacity);
        if (r <= 0)
            break;
        if (file)
            std::fwrite(buf.data(), 1, std::size_t(r), file.get());
        total += uint32_t(r);
        ui.setProgress(total);
    } while (total < entry.size);

    ui.showDownload(false, {}, 0);
    file.reset();
    utimbuf times{time_t(entry.time), time_t(entry.time)};
    ::utime(local.c_str(), &times);
    return replacesProgram;
}

bool processUpdateList(const LinkState& link, const uint8_t* frame, int length,
                       const std::string& programFolder, const std::string& programPath, UpdateUi& ui)
{
    ui.showUpdateWindow(true);
    bool restart = false;
    for (const UpdateEntry& e : parseUpdateList(frame, length, link.tabhote.data()))
        if (rcvfic(link, e, programFolder, programPath, ui))
            restart = true;
    ui.showUpdateWindow(false);

    uint8_t last = restart ? 1 : 0;
    link.send(&last, 1);
    if (!restart) {
        std::error_code ec;
        fs::remove(programFolder + "/" + kUpdateMarker, ec);
    }
    return restart;
}

} // namespace hostlink
