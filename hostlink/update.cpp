#include "update.h"

#include "codepage.h"

#include "common/paths.h"
#include "common/safefile.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace hostlink {

namespace fs = std::filesystem;

namespace {

constexpr ProgramFile kProgramFiles[] = {
    {"zep", true},
    {"zepxfer", true},
    {"zeprestart", true},
    {"setup", true},
    {"assocreg", true},
    {"libzeplink.so", true},
    {"cl.sh", true},
    {"zexcel1.sh", true},
    {"zexcel2.sh", true},
    {"interne/docrun", true},
    {"interne/lib_VantaChart.so", true},
    {"interne/lib_VantaWord.so", true},
    {"interne/lib_VantaExcel.so", true},
    {"interne/QOR_00.jpg", false},
    {"interne/web.gif", false},
    {"interne/email.gif", false},
    {"interne/shell.gif", false},
    {"interne/word.gif", false},
    {"interne/chart.gif", false},
    {"interne/excel.gif", false},
};

constexpr mode_t kProgramMode = 0755;
constexpr mode_t kDataMode = 0644;

// What the program folder holds under an update's name.
struct LocalFile {
    bool refused = false; // a link, or not a regular file, on the way or at the end
    bool exists = false;
    struct stat st {};
};

// The folder that holds the last of parts, reached from root part by part
// without following a link; missing folders are made when create is set.
// Invalid with missing set when a folder is not there (and not made).
zep::Fd openParent(int root, const std::vector<std::string>& parts, bool create, bool& missing)
{
    zep::Fd dir = zep::openFolderPath(root, std::vector<std::string>(parts.begin(), parts.end() - 1), create, kProgramMode);
    missing = !dir && errno == ENOENT;
    return dir;
}

LocalFile inspect(int root, const std::vector<std::string>& parts)
{
    LocalFile f;
    bool missing = false;
    zep::Fd parent = openParent(root, parts, false, missing);
    if (!parent) {
        f.refused = !missing;
        return f;
    }
    if (::fstatat(parent.get(), parts.back().c_str(), &f.st, AT_SYMLINK_NOFOLLOW) != 0) {
        f.refused = errno != ENOENT;
        return f;
    }
    f.exists = true;
    f.refused = !S_ISREG(f.st.st_mode);
    return f;
}

bool isRunningProgram(const std::string& local, const LocalFile& f, const std::string& programPath)
{
    if (programPath.empty())
        return false;
    if (fs::path(local).lexically_normal() == fs::path(programPath).lexically_normal())
        return true;
    struct stat running;
    return f.exists && ::stat(programPath.c_str(), &running) == 0 && running.st_dev == f.st.st_dev
           && running.st_ino == f.st.st_ino;
}

void createMarker(int root)
{
    zep::Fd(::openat(root, kUpdateMarker, O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, kDataMode));
}

// A new file beside the final one, in the same folder, so the rename is atomic.
zep::Fd createTemporary(int dir, const std::string& finalName, std::string& tmpName)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        tmpName = "." + finalName + ".maj" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
        zep::Fd fd = zep::createAt(dir, tmpName, 0600);
        if (fd || errno != EEXIST)
            return fd;
    }
    return {};
}


// The marker stays only for the restart helper, which swaps the program in.
void removeMarker(const UpdateSettings& settings, bool restart)
{
    if (restart)
        return;
    std::error_code ec;
    fs::remove(settings.programFolder + "/" + kUpdateMarker, ec);
}

// The program folder when the entry is one of its files, missing or older there;
// parts: its name confined to the folder; local: what the folder holds there.
zep::Fd openWanted(const UpdateEntry& entry, const UpdateSettings& settings, const std::vector<std::string>& parts,
                   LocalFile& local)
{
    if (!findProgramFile(entry.hostName) || parts.empty() || entry.size > kMaxUpdateSize)
        return {};
    zep::Fd root(::open(settings.programFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!root)
        return {};
    local = inspect(root.get(), parts);
    if (local.refused || (local.exists && int64_t(entry.time) - int64_t(local.st.st_mtime) <= 1))
        return {};
    return root;
}

} // namespace

std::span<const ProgramFile> programFiles() { return kProgramFiles; }

const ProgramFile* findProgramFile(std::string_view name)
{
    for (const ProgramFile& f : kProgramFiles)
        if (f.name == name)
            return &f;
    return nullptr;
}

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

bool updateWanted(const UpdateEntry& entry, const UpdateSettings& settings)
{
    LocalFile local;
    zep::Fd root = openWanted(entry, settings, zep::confinedParts(entry.hostName), local);
    return bool(root);
}

Fetch rcvfic(const LinkState& link, const UpdateEntry& entry, const UpdateSettings& settings, UpdateUi& ui)
{
    const ProgramFile* program = findProgramFile(entry.hostName);
    const std::vector<std::string> parts = zep::confinedParts(entry.hostName);
    LocalFile local;
    zep::Fd root = settings.allowed ? openWanted(entry, settings, parts, local) : zep::Fd();
    if (!root)
        return Fetch::None;

    const std::string localPath = settings.programFolder + "/" + entry.hostName;
    const bool replacesProgram = isRunningProgram(localPath, local, settings.programPath);
    bool missing = false;
    zep::Fd parent = openParent(root.get(), parts, true, missing);
    const std::string finalName = parts.back() + (replacesProgram ? kReplacementSuffix : "");
    std::string tmpName;
    zep::Fd out = parent ? createTemporary(parent.get(), finalName, tmpName) : zep::Fd();
    if (!out)
        return Fetch::None; // nothing asked for: nowhere to put it
    const mode_t mode = local.exists ? (local.st.st_mode & 0777) : (program->executable ? kProgramMode : kDataMode);

    createMarker(root.get());
    ui.showDownload(true, "T\xE9l\xE9" "chargement " + localPath, entry.size);

    MessageBuffer buf{};
    std::size_t n = std::min(entry.hostName.size(), buf.size());
    std::copy_n(entry.hostName.begin(), n, buf.begin());
    traduit(unsigned(n), buf.data(), link.tabpc.data());
    link.send(buf.data(), int(n));

    // At least one frame, also for an empty file; the file counts only when
    // exactly its announced size arrived. An empty frame is a whole empty file,
    // a failed receive never is.
    uint64_t total = 0;
    bool written = true;
    bool lost = false;
    do {
        buf.fill(0);
        int r = link.receive(buf.data(), kMessageCapacity);
        if (r <= 0) {
            lost = r < 0 || entry.size > 0;
            break;
        }
        std::size_t room = total < entry.size ? std::size_t(entry.size - total) : 0;
        std::size_t keep = std::min(std::size_t(r), room);
        written = written && zep::writeAll(out.get(), buf.data(), keep);
        total += uint64_t(r);
        ui.setProgress(uint32_t(std::min<uint64_t>(total, entry.size)));
    } while (total < entry.size);
    ui.showDownload(false, {}, 0);

    const timespec times[2] = {{time_t(entry.time), 0}, {time_t(entry.time), 0}};
    bool whole = !lost && written && total == entry.size && ::fchmod(out.get(), mode) == 0 && ::futimens(out.get(), times) == 0
                 && ::fsync(out.get()) == 0;
    out.reset();
    if (whole)
        whole = ::renameat(parent.get(), tmpName.c_str(), parent.get(), finalName.c_str()) == 0;
    if (!whole)
        ::unlinkat(parent.get(), tmpName.c_str(), 0);
    if (lost)
        return Fetch::Lost;
    return whole && replacesProgram ? Fetch::Program : Fetch::File;
}

bool programFolderUpdatable(const std::string& programFolder)
{
#ifdef ZEP_PACKAGE_BUILD
    (void)programFolder;
    return false;
#else
    return zep::isWritableOwnFolder(programFolder);
#endif
}

bool processUpdateList(const LinkState& link, const uint8_t* frame, int length, const UpdateSettings& settings,
                       UpdateUi& ui)
{
    // An installed program is answered "no update", and the user told why.
    if (settings.allowed && !programFolderUpdatable(settings.programFolder)) {
        UpdateSettings none = settings;
        none.allowed = false;
        processUpdateList(link, frame, length, none, ui);
        ui.updatesFromPackageManager();
        return false;
    }

    bool restart = false;
    bool lost = false;
    if (settings.allowed) {
        ui.showUpdateWindow(true);
        for (const UpdateEntry& e : parseUpdateList(frame, length, link.tabhote.data())) {
            Fetch f = rcvfic(link, e, settings, ui);
            restart = restart || f == Fetch::Program;
            lost = f == Fetch::Lost;
            if (lost)
                break;
        }
        ui.showUpdateWindow(false);
    }

    if (!lost) {
        uint8_t last = restart ? 1 : 0;
        link.send(&last, 1);
    }
    if (settings.allowed)
        removeMarker(settings, restart);
    return restart;
}

} // namespace hostlink
