#include "archive.h"

#include "install.h"

#include "common/paths.h"
#include "common/safefile.h"
#include "hostlink/folders.h"

#include <minizip/unzip.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <vector>

namespace setup {

namespace {

constexpr std::size_t kMaxScriptBytes = 1 << 20;

struct FdGuard {
    int fd = -1;
    ~FdGuard()
    {
        if (fd >= 0)
            ::close(fd);
    }
};


// A private new file: never follows a link, never opens what is already there.
int createPrivate(const std::string& path)
{
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

// The relative path of an item, or empty when it would leave the folder.
std::string safeItemPath(std::string name)
{
    for (char& c : name)
        if (c == '\\')
            c = '/';
    if (name.empty() || name.front() == '/')
        return {};
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t slash = name.find('/', start);
        std::string_view part(name.data() + start, (slash == std::string::npos ? name.size() : slash) - start);
        if (part == ".." || part == "." || (part.empty() && slash != std::string::npos))
            return {};
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    return name;
}

struct ZipCloser {
    void operator()(void* z) const { unzClose(z); }
};

std::string unzipError(int code) { return "erreur " + std::to_string(code); }

// Unpacks the current item. False when it cannot be written whole.
bool unpackItem(unzFile zip, const std::string& folder, const std::string& relative)
{
    std::string path = folder + "/" + relative;
    // Folders named by the item, made as we go (mkdir never follows a link).
    for (std::size_t slash = relative.find('/'); slash != std::string::npos; slash = relative.find('/', slash + 1)) {
        std::string sub = folder + "/" + relative.substr(0, slash);
        struct stat st;
        if (::mkdir(sub.c_str(), 0700) != 0 && !(errno == EEXIST && ::lstat(sub.c_str(), &st) == 0 && S_ISDIR(st.st_mode)))
            return false;
    }
    if (relative.back() == '/')
        return true;

    if (unzOpenCurrentFile(zip) != UNZ_OK)
        return false;
    FdGuard out{createPrivate(path)};
    bool ok = out.fd >= 0;
    std::vector<char> block(65536);
    while (ok) {
        int n = unzReadCurrentFile(zip, block.data(), unsigned(block.size()));
        if (n < 0)
            ok = false;
        if (n <= 0)
            break;
        ok = zep::writeAll(out.fd, block.data(), std::size_t(n));
    }
    // Closing checks the item's CRC.
    if (unzCloseCurrentFile(zip) != UNZ_OK)
        ok = false;
    return ok;
}

} // namespace

std::string TempFolder::create()
{
    remove();
    std::string pattern = zep::tempFolder() + "/zepsetup-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!::mkdtemp(buf.data()))
        return "Impossible de créer le répertoire " + pattern;
    path_ = buf.data();
    return {};
}

void TempFolder::remove()
{
    if (!path_.empty())
        hostlink::suprep(path_);
    path_.clear();
}

std::string unpackArchive(std::string_view zip, const std::string& folder)
{
    const std::string zipPath = folder + "/TMP.ZIP";
    {
        FdGuard f{createPrivate(zipPath)};
        if (f.fd < 0 || !zep::writeAll(f.fd, zip.data(), zip.size())) {
            ::unlink(zipPath.c_str());
            return "Impossible de créer le fichier " + zipPath;
        }
    }
    std::string error;
    {
        std::unique_ptr<void, ZipCloser> z(unzOpen64(zipPath.c_str()));
        unz_global_info64 info{};
        int rc = UNZ_OK;
        if (!z)
            error = "Problème ouverture " + zipPath;
        else if ((rc = unzGetGlobalInfo64(z.get(), &info)) != UNZ_OK)
            error = "Problème GetZipItem général " + unzipError(rc);
        for (ZPOS64_T i = 0; error.empty() && i < info.number_entry; ++i) {
            rc = i == 0 ? unzGoToFirstFile(z.get()) : unzGoToNextFile(z.get());
            char name[1024] = {};
            unz_file_info64 item{};
            if (rc == UNZ_OK)
                rc = unzGetCurrentFileInfo64(z.get(), &item, name, sizeof name - 1, nullptr, 0, nullptr, 0);
            if (rc != UNZ_OK || item.size_filename >= sizeof name - 1) {
                error = "Problème GetZipItem " + std::to_string(i + 1);
                break;
            }
            std::string relative = safeItemPath(name);
            if (relative.empty() || !unpackItem(z.get(), folder, relative))
                error = "Problème UnzipItem " + std::string(name);
        }
    }
    ::unlink(zipPath.c_str());
    return error;
}

std::string loadScript(const std::string& folder, Script& script)
{
    std::string path = findLocalFile(folder, kScriptName);
    FdGuard f{::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC)};
    std::string text;
    char block[8192];
    ssize_t n = 0;
    while (f.fd >= 0 && text.size() <= kMaxScriptBytes && (n = ::read(f.fd, block, sizeof block)) > 0)
        text.append(block, std::size_t(n));
    if (f.fd < 0 || n < 0 || text.size() > kMaxScriptBytes)
        return "Impossible de lire le script " + path;
    script = readScript(text);
    return {};
}

bool carriesPlaceholder(const std::string& folder)
{
    FdGuard f{::open(findLocalFile(folder, kSaveFileName).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC)};
    std::string head(kPlaceholderMark.size(), '\0');
    return f.fd >= 0 && ::read(f.fd, head.data(), head.size()) == ssize_t(head.size()) && head == kPlaceholderMark;
}

} // namespace setup
