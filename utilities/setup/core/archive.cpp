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

// A private new file: never follows a link, never opens what is already there.
zep::Fd createPrivate(const std::string& path)
{
    return zep::Fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
}

struct ZipCloser {
    void operator()(void* z) const { unzClose(z); }
};

std::string unzipError(int code) { return "erreur " + std::to_string(code); }

// Unpacks the current item, which parts name below the folder (a folder item
// when isFolder). False when it cannot be written whole.
bool unpackItem(unzFile zip, int folder, const std::vector<std::string>& parts, bool isFolder)
{
    // Folders named by the item, made as we go, never through a link.
    zep::Fd dir = zep::openFolderPath(
        folder, isFolder ? parts : std::vector<std::string>(parts.begin(), parts.end() - 1), true, 0700);
    if (!dir)
        return false;
    if (isFolder)
        return true;

    if (unzOpenCurrentFile(zip) != UNZ_OK)
        return false;
    zep::Fd out = zep::createAt(dir.get(), parts.back(), 0600);
    bool ok = bool(out);
    std::vector<char> block(65536);
    while (ok) {
        int n = unzReadCurrentFile(zip, block.data(), unsigned(block.size()));
        if (n < 0)
            ok = false;
        if (n <= 0)
            break;
        ok = zep::writeAll(out.get(), block.data(), std::size_t(n));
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
        zep::Fd f = createPrivate(zipPath);
        if (!f || !zep::writeAll(f.get(), zip.data(), zip.size())) {
            ::unlink(zipPath.c_str());
            return "Impossible de créer le fichier " + zipPath;
        }
    }
    std::string error;
    {
        std::unique_ptr<void, ZipCloser> z(unzOpen64(zipPath.c_str()));
        zep::Fd top = zep::openFolder(folder);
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
            const std::vector<std::string> parts = zep::confinedParts(name);
            const std::string_view raw(name);
            const bool isFolder = !raw.empty() && (raw.back() == '/' || raw.back() == '\\');
            if (parts.empty() || !top || !unpackItem(z.get(), top.get(), parts, isFolder))
                error = "Problème UnzipItem " + std::string(name);
        }
    }
    ::unlink(zipPath.c_str());
    return error;
}

std::string loadScript(const std::string& folder, Script& script)
{
    std::string path = findLocalFile(folder, kScriptName);
    zep::Fd f(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    std::string text;
    char block[8192];
    ssize_t n = 0;
    while (f && text.size() <= kMaxScriptBytes && (n = ::read(f.get(), block, sizeof block)) > 0)
        text.append(block, std::size_t(n));
    if (!f || n < 0 || text.size() > kMaxScriptBytes)
        return "Impossible de lire le script " + path;
    script = readScript(text);
    return {};
}

bool carriesPlaceholder(const std::string& folder)
{
    zep::Fd f(::open(findLocalFile(folder, kSaveFileName).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    std::string head(kPlaceholderMark.size(), '\0');
    return f && ::read(f.get(), head.data(), head.size()) == ssize_t(head.size()) && head == kPlaceholderMark;
}

} // namespace setup
