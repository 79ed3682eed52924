#include "zep/core/channel/filepush.h"

#include "common/safefile.h"
#include "common/text.h"
#include "hostlink/codepage.h"
#include "hostlink/protocol.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

namespace zep::core {

namespace {

constexpr std::string_view kCannotDelete = "Impossible de supprimer le fichier ";
constexpr std::string_view kCannotCreateFolder = "Impossible de cr\xE9" "er le r\xE9" "pertoire ";
constexpr std::string_view kCannotWrite = "Impossible d'\xE9" "crire le fichier ";
constexpr mode_t kFolderMode = 0700;
constexpr mode_t kFileMode = 0600;

// A descriptor closed with its owner.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd& operator=(Fd&& o) noexcept
    {
        if (this != &o) {
            reset();
            fd_ = o.fd_;
            o.fd_ = -1;
        }
        return *this;
    }
    int get() const { return fd_; }
    // Closes now; false when the close reported an error (data not written).
    bool reset()
    {
        bool ok = fd_ < 0 || ::close(fd_) == 0;
        fd_ = -1;
        return ok;
    }

private:
    int fd_;
};

// The components of a host name, empty when it would lead outside its folder.
std::vector<std::string> components(std::string_view name)
{
    std::vector<std::string> parts;
    if (name.empty() || name[0] == '/' || name[0] == '\\')
        return {};
    if (name.size() >= 2 && name[1] == ':' && ((name[0] >= 'a' && name[0] <= 'z') || (name[0] >= 'A' && name[0] <= 'Z')))
        return {};
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos)
            end = name.size();
        std::string_view part = name.substr(start, end - start);
        if (part == "..")
            return {};
        if (!part.empty() && part != ".")
            parts.emplace_back(part);
        start = end + 1;
    }
    return parts;
}

// A PC text (UTF-8 paths included) sent as one frame in host code.
bool answer(const hostlink::LinkState& link, hostlink::MessageBuffer& buffer, std::string_view pcText)
{
    std::size_t n = std::min(pcText.size(), buffer.size());
    std::memcpy(buffer.data(), pcText.data(), n);
    hostlink::traduit(unsigned(n), buffer.data(), link.tabpc.data());
    return link.send(buffer.data(), int(n)) == 0;
}

std::string pcPath(const std::string& utf8) { return utf8ToCp1252(utf8); }


} // namespace

std::string confinedPath(const std::string& folder, std::string_view hostName)
{
    std::vector<std::string> parts = components(hostName);
    if (parts.empty())
        return {};
    std::string path = folder;
    for (const std::string& p : parts)
        path += "/" + p;
    return path;
}

PushOutcome receivePushedFile(const hostlink::LinkState& link, hostlink::MessageBuffer& buffer,
                              const std::string& folder)
{
    PushOutcome out;
    buffer.fill(0);
    int n = link.receive(buffer.data(), hostlink::kMessageCapacity);
    if (n <= 0)
        return out;
    if (n == 1) {
        out.result = PushResult::Ended;
        return out;
    }
    hostlink::traduit(unsigned(n), buffer.data(), link.tabhote.data());
    const bool text = buffer[0] == hostlink::kTextFlag || buffer[0] == (hostlink::kTextFlag | 0x20);
    std::string_view raw(reinterpret_cast<const char*>(buffer.data()), std::size_t(n));
    std::string name(trim(raw.substr(std::min<std::size_t>(hostlink::kFileNameAt, raw.size()))));
    std::vector<std::string> parts = components(cp1252ToUtf8(name));

    auto refuse = [&](std::string_view why, const std::string& path) {
        out.result = answer(link, buffer, std::string(why) + pcPath(path)) ? PushResult::Refused : PushResult::Lost;
        return out;
    };
    if (parts.empty() || name.size() > std::size_t(hostlink::kMaxFileName))
        return refuse(kCannotCreateFolder, folder);

    std::string fileFolder = folder;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i)
        fileFolder += "/" + parts[i];
    out.path = fileFolder + "/" + parts.back();

    // Walk down from the temporary folder, creating what is missing and following no link.
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0)
        return refuse(kCannotCreateFolder, fileFolder);
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        const char* part = parts[i].c_str();
        int fd = ::openat(dir.get(), part, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0 && errno == ENOENT && (::mkdirat(dir.get(), part, kFolderMode) == 0 || errno == EEXIST))
            fd = ::openat(dir.get(), part, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            return refuse(kCannotCreateFolder, fileFolder);
        dir = Fd(fd);
    }
    const char* leaf = parts.back().c_str();
    struct stat st;
    if (::fstatat(dir.get(), leaf, &st, AT_SYMLINK_NOFOLLOW) == 0) {
        // A read-only file is kept, as the desktop's delete refuses it.
        bool readOnly = S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR);
        if (S_ISDIR(st.st_mode) || readOnly || ::unlinkat(dir.get(), leaf, 0) != 0)
            return refuse(kCannotDelete, out.path);
    }
    if (!answer(link, buffer, hostlink::kAnswerOk))
        return out;

    Fd file(::openat(dir.get(), leaf, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kFileMode));
    bool written = file.get() >= 0;
    for (;;) {
        buffer.fill(0);
        if (link.receive(buffer.data(), hostlink::kMessageCapacity) <= 0)
            return out;
        if (hostlink::getBE16(buffer.data()) == 0)
            break;
        buffer.fill(0);
        n = link.receive(buffer.data(), hostlink::kMessageCapacity);
        if (n <= 0)
            return out;
        if (text)
            hostlink::traduit(unsigned(n), buffer.data(), link.tabhote.data());
        written = written && writeAll(file.get(), buffer.data(), std::size_t(n));
    }
    written = file.reset() && written;
    bool sent = written ? answer(link, buffer, hostlink::kAnswerOk)
                        : answer(link, buffer, std::string(kCannotWrite) + pcPath(out.path));
    if (!sent)
        return out;
    buffer.fill(0);
    if (link.receive(buffer.data(), hostlink::kMessageCapacity) <= 0)
        return out;
    out.result = written ? PushResult::Written : PushResult::Refused;
    return out;
}

} // namespace zep::core
