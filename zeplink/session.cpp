#include "session.h"

#include "archive.h"
#include "names.h"

#include "hostlink/codepage.h"

#include <cerrno>
#include <cstring>
#include <sys/resource.h>
#include <unistd.h>

namespace zeplink {

namespace {

// Where the PC file name starts in the caller's parameters of each operation.
constexpr std::size_t kSqlParamsName = 3;   // type, zip, header letters
constexpr std::size_t kFileParamsName = 2;  // zip, translation letters
// The parameters are the second text after zquoi (the first is the SQL or the host path).
constexpr int kParamsText = 2;

// The lowest thread priority of the archive step, as a nice value.
constexpr int kArchiveNice = 10;

} // namespace

void Session::announce(const hostlink::Connection& conn, int code)
{
    uint8_t op[2];
    hostlink::putBE16(op, uint16_t(code));
    hostlink::envtrame(conn, op, 2, 0);
    operation = code;
    textsSent = 0;
    hasRequestedName = false;
    requestedName.clear();
}

int Session::sendText(const hostlink::Connection& conn, const char* text)
{
    std::size_t n = text ? ::strnlen(text, hostlink::kMessageCapacity) : 0;
    buffer.fill(0);
    if (n > std::size_t(kMaxText)) {
        // Too long for one message: nothing of it goes out, an empty message
        // keeps the exchange going and the host refuses it.
        hostlink::envtrame(conn, buffer.data(), 0, link.brouillage);
        return EMSGSIZE;
    }
    ++textsSent;
    if (textsSent == kParamsText && (operation == hostlink::kOpSql || operation == hostlink::kOpFileToPc)) {
        std::size_t at = operation == hostlink::kOpSql ? kSqlParamsName : kFileParamsName;
        hasRequestedName = true;
        requestedName = n > at ? std::string(text + at, n - at) : std::string();
    }
    std::memcpy(buffer.data(), text, n);
    hostlink::traduit(unsigned(n), buffer.data(), link.tabpc.data());
    return hostlink::envtrame(conn, buffer.data(), int(n), link.brouillage);
}

int Session::receiveText(const hostlink::Connection& conn, char* out)
{
    int n = receive(conn);
    if (n >= 0) {
        toPc(n);
        std::size_t len = ::strnlen(reinterpret_cast<const char*>(buffer.data()), std::size_t(n));
        if (out) {
            std::memcpy(out, buffer.data(), len);
            out[len] = 0;
        }
    }
    return n;
}

int Session::receive(const hostlink::Connection& conn, int capacity)
{
    buffer.fill(0);
    return hostlink::rcvtrame(conn, buffer.data(), capacity, link.brouillage);
}

void Session::toPc(int n)
{
    if (n > 0)
        hostlink::traduit(unsigned(n), buffer.data(), link.tabhote.data());
}

int Session::reply(const hostlink::Connection& conn, const std::string& text)
{
    std::size_t n = std::min<std::size_t>(text.size(), kMaxText);
    buffer.fill(0);
    std::memcpy(buffer.data(), text.data(), n);
    hostlink::traduit(unsigned(n), buffer.data(), link.tabpc.data());
    return hostlink::envtrame(conn, buffer.data(), int(n), link.brouillage);
}

int Session::sendBytes(const hostlink::Connection& conn, const uint8_t* data, int n)
{
    if (data != buffer.data())
        std::memmove(buffer.data(), data, std::size_t(n));
    return hostlink::envtrame(conn, buffer.data(), n, link.brouillage);
}

std::string Session::toHost(const std::string& pc) const
{
    std::string h(pc);
    for (char& c : h)
        c = char(link.tabpc[uint8_t(c)]);
    return h;
}

std::string Session::toPcText(const std::string& host) const
{
    std::string p(host);
    for (char& c : p)
        c = char(link.tabhote[uint8_t(c)]);
    return p;
}

std::string deleteFailedText(const std::string& name) { return "Impossible de supprimer le fichier " + name; }
std::string folderFailedText(const std::string& folder) { return "Impossible de cr\xE9" "er le r\xE9pertoire " + folder; }

std::string prepareResult(Session& s, const std::string& hostName, bool zip, std::string& name,
                          std::string& archive)
{
    name.clear();
    if (hostName.empty())
        return "Nom de fichier absent";
    if (hostName.size() > std::size_t(hostlink::kMaxFileName))
        return "Nom de fichier trop long (" + std::to_string(hostlink::kMaxFileName) + " caract\xE8res au plus)";
    // Compared as host bytes: a table that joins two PC characters could make
    // another name read like the requested one once translated.
    if (!s.hasRequestedName || s.toHost(s.requestedName) != hostName)
        return "Fichier non demand\xE9 : " + s.toPcText(hostName);
    name = s.requestedName;
    archive.clear();
    const std::string disk = diskName(name);
    if (zip) {
        archive = replaceExtension(disk, ".zip");
        if (archive == disk)
            return "Le fichier " + name + " a d\xE9j\xE0 l'extension .zip : choisissez un autre nom";
        ::unlink(archive.c_str());
    }
    if (exists(disk)) {
        if (::unlink(disk.c_str()) != 0)
            return deleteFailedText(name);
    } else {
        std::string folder = folderPart(disk);
        if (!folder.empty() && !makeFolders(folder))
            return folderFailedText(folder);
    }
    return {};
}

std::string packResult(const std::string& file, const std::string& archive)
{
    errno = 0;
    int nice = ::getpriority(PRIO_PROCESS, id_t(::gettid()));
    if (errno == 0 && nice < kArchiveNice)
        ::setpriority(PRIO_PROCESS, id_t(::gettid()), kArchiveNice);
    ::unlink(archive.c_str());
    if (!zipOneFile(archive, file, fileNamePart(file)))
        return "Impossible de cr\xE9" "er l'archive " + archive;
    if (exists(archive))
        ::unlink(file.c_str());
    return {};
}

} // namespace zeplink
