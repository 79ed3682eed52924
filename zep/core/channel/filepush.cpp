#include "zep/core/channel/filepush.h"

#include "common/text.h"
#include "hostlink/codepage.h"
#include "hostlink/protocol.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace zep::core {

namespace {

constexpr std::string_view kCannotDelete = "Impossible de supprimer le fichier ";
constexpr std::string_view kCannotCreateFolder = "Impossible de cr\xE9" "er le r\xE9" "pertoire ";
constexpr std::string_view kCannotWrite = "Impossible d'\xE9" "crire le fichier ";
constexpr std::string_view kTooLarge = "Fichier trop volumineux (plus de 64 Mo) : ";
constexpr mode_t kFileMode = 0600;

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
    std::vector<std::string> parts = confinedParts(hostName);
    if (parts.empty())
        return {};
    std::string path = folder;
    for (const std::string& p : parts)
        path += "/" + p;
    return path;
}

std::optional<PushHeader> receivePushHeader(const hostlink::LinkState& link, hostlink::MessageBuffer& buffer)
{
    buffer.fill(0);
    int n = link.receive(buffer.data(), hostlink::kMessageCapacity);
    if (n <= 0)
        return std::nullopt;
    PushHeader h;
    if (n == 1) {
        h.ended = true;
        return h;
    }
    hostlink::traduit(unsigned(n), buffer.data(), link.tabhote.data());
    h.text = buffer[0] == hostlink::kTextFlag || buffer[0] == (hostlink::kTextFlag | 0x20);
    std::string_view raw(reinterpret_cast<const char*>(buffer.data()), std::size_t(n));
    h.name = std::string(trim(raw.substr(std::min<std::size_t>(hostlink::kFileNameAt, raw.size()))));
    return h;
}

bool refusePush(const hostlink::LinkState& link, hostlink::MessageBuffer& buffer, std::string_view text)
{
    return answer(link, buffer, text);
}

PushOutcome receivePushedFile(const hostlink::LinkState& link, hostlink::MessageBuffer& buffer,
                              const PushHeader& header, TemporaryFolder& folder)
{
    PushOutcome out;
    std::vector<std::string> parts = confinedParts(header.name);
    auto refuse = [&](std::string_view why, const std::string& path) {
        out.result = answer(link, buffer, std::string(why) + pcPath(path)) ? PushResult::Refused : PushResult::Lost;
        return std::move(out);
    };
    const int root = folder.fd();
    const std::string base = folder.path();
    if (parts.empty() || header.name.size() > std::size_t(hostlink::kMaxFileName) || root < 0)
        return refuse(kCannotCreateFolder, base);
    for (std::string& p : parts)
        p = cp1252ToUtf8(p);

    std::string fileFolder = base;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i)
        fileFolder += "/" + parts[i];
    out.path = fileFolder + "/" + parts.back();

    // Walk down from the session folder, making what is missing and following no link.
    Fd dir(::fcntl(root, F_DUPFD_CLOEXEC, 0));
    for (std::size_t i = 0; dir && i + 1 < parts.size(); ++i)
        dir = openPrivateFolderAt(dir.get(), parts[i], true);
    if (!dir)
        return refuse(kCannotCreateFolder, fileFolder);
    const std::string& leaf = parts.back();
    struct stat st;
    if (::fstatat(dir.get(), leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        // A read-only file is kept, as the desktop's delete refuses it.
        bool readOnly = S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR);
        if (S_ISDIR(st.st_mode) || readOnly || ::unlinkat(dir.get(), leaf.c_str(), 0) != 0)
            return refuse(kCannotDelete, out.path);
    }
    if (!answer(link, buffer, hostlink::kAnswerOk))
        return out;

    Fd file = createAt(dir.get(), leaf, kFileMode);
    bool written = bool(file);
    bool tooLarge = false;
    uint64_t total = 0;
    for (;;) {
        buffer.fill(0);
        if (link.receive(buffer.data(), hostlink::kMessageCapacity) <= 0)
            return out;
        if (hostlink::getBE16(buffer.data()) == 0)
            break;
        buffer.fill(0);
        int n = link.receive(buffer.data(), hostlink::kMessageCapacity);
        if (n <= 0)
            return out;
        total += uint64_t(n);
        if (total > hostlink::kMaxHostFile && !tooLarge) {
            // The blocks still come and are read, so the channel stays in step.
            tooLarge = true;
            file.reset();
            ::unlinkat(dir.get(), leaf.c_str(), 0);
        }
        if (tooLarge)
            continue;
        if (header.text)
            hostlink::traduit(unsigned(n), buffer.data(), link.tabhote.data());
        written = written && writeAll(file.get(), buffer.data(), std::size_t(n));
    }
    if (!tooLarge && written && ::fstat(file.get(), &st) == 0) {
        out.device = st.st_dev;
        out.inode = st.st_ino;
    }
    written = !tooLarge && written && ::close(file.release()) == 0;
    bool sent = written ? answer(link, buffer, hostlink::kAnswerOk)
                        : answer(link, buffer, std::string(tooLarge ? kTooLarge : kCannotWrite) + pcPath(out.path));
    if (!sent)
        return out;
    buffer.fill(0);
    if (link.receive(buffer.data(), hostlink::kMessageCapacity) <= 0)
        return out;
    out.result = written ? PushResult::Written : PushResult::Refused;
    if (written) {
        out.folder = std::move(dir);
        out.leaf = leaf;
    }
    return out;
}

bool isWrittenFile(const PushOutcome& written)
{
    struct stat st;
    return written.result == PushResult::Written && written.folder
           && ::fstatat(written.folder.get(), written.leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0
           && S_ISREG(st.st_mode) && st.st_dev == written.device && st.st_ino == written.inode;
}

} // namespace zep::core
