#include "demohost/updates.h"

#include "hostlink/frames.h"
#include "hostlink/update.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>

namespace fs = std::filesystem;

namespace demohost {

namespace {
constexpr std::size_t kMaxName = hostlink::kMaxUpdateName;
constexpr std::size_t kEntryHead = 10; // name length, size, time
constexpr std::size_t kTerminator = 2;
constexpr uint8_t kNoRestart = 0;
constexpr uint8_t kRestart = 1;

bool sendFile(Peer& peer, const std::string& folder, const UpdateFile& f)
{
    int fd = ::open((folder + "/" + f.name).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || uint64_t(st.st_size) != f.size) {
        // The client waits for the listed size: a file that changed since cannot be sent.
        peer.fault(f.name + " : le fichier a changé depuis la liste, connexion fermée");
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    std::vector<uint8_t> chunk(kMaxFrame);
    uint32_t left = f.size;
    bool ok = true;
    // At least one frame: an empty file is one empty frame.
    do {
        std::size_t want = std::min<std::size_t>(left, kMaxFrame);
        std::size_t got = 0;
        while (got < want) {
            ssize_t r = ::read(fd, chunk.data() + got, want - got);
            if (r <= 0)
                break;
            got += std::size_t(r);
        }
        ok = got == want && peer.send(chunk.data(), got, "fichier de mise à jour");
        left -= uint32_t(got);
    } while (ok && left > 0);
    ::close(fd);
    if (!ok)
        peer.fault(f.name + " : envoi interrompu");
    return ok;
}
} // namespace

std::vector<UpdateFile> listUpdateFolder(const std::string& folder, const HostCodec& codec)
{
    std::vector<UpdateFile> files;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec) || it->is_symlink(ec))
            continue;
        struct stat st;
        if (::lstat(it->path().c_str(), &st) != 0 || uint64_t(st.st_size) > 0xFFFFFFFFu)
            continue;
        UpdateFile f;
        f.name = it->path().lexically_relative(folder).generic_string();
        f.hostName = codec.fromUtf8(f.name);
        if (f.hostName.size() > kMaxName)
            continue;
        f.size = uint32_t(st.st_size);
        f.time = uint32_t(std::clamp<int64_t>(st.st_mtime, 0, 0xFFFFFFFF));
        files.push_back(std::move(f));
    }
    std::sort(files.begin(), files.end(), [](const UpdateFile& a, const UpdateFile& b) { return a.name < b.name; });
    return files;
}

std::vector<uint8_t> updateListFrame(std::vector<UpdateFile>& files)
{
    std::vector<uint8_t> frame;
    std::size_t fitted = 0;
    for (const UpdateFile& f : files) {
        if (frame.size() + kEntryHead + f.hostName.size() + kTerminator > kMaxFrame)
            break;
        uint8_t head[kEntryHead];
        hostlink::putBE16(head, uint16_t(f.hostName.size()));
        hostlink::putBE32(head + 2, f.size);
        hostlink::putBE32(head + 6, f.time);
        frame.insert(frame.end(), head, head + kEntryHead);
        frame.insert(frame.end(), f.hostName.begin(), f.hostName.end());
        ++fitted;
    }
    files.resize(fitted);
    frame.insert(frame.end(), kTerminator, 0);
    return frame;
}

bool offerUpdates(Peer& peer, const std::string& folder, std::chrono::seconds wait, UpdateExchange& out)
{
    std::vector<UpdateFile> files = listUpdateFolder(folder, peer.codec());
    const std::size_t found = files.size();
    std::vector<uint8_t> list = updateListFrame(files);
    if (files.size() < found)
        peer.note("liste de mise à jour limitée à " + std::to_string(files.size()) + " fichiers sur "
                  + std::to_string(found) + " (une trame)");
    if (!peer.send(list.data(), list.size(), "liste de mise à jour"))
        return false;
    std::set<std::size_t> served;
    for (;;) {
        peer.setDeadline(std::chrono::steady_clock::now() + wait);
        std::vector<uint8_t> request;
        if (peer.receive(request, "demande de fichier") != Rx::Ok)
            return false;
        auto it = std::find_if(files.begin(), files.end(),
                               [&](const UpdateFile& f) { return f.hostName == request; });
        if (it != files.end() && served.insert(std::size_t(it - files.begin())).second) {
            out.requested.push_back(it->name);
            if (!sendFile(peer, folder, *it))
                return false;
            continue;
        }
        if (request.size() == 1 && (request[0] == kNoRestart || request[0] == kRestart)) {
            out.finalByte = request[0];
            return true;
        }
        peer.fault("demande de mise à jour hors de la liste ou répétée : " + peer.text(request));
        return false;
    }
}

} // namespace demohost
