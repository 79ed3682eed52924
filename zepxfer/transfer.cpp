#include "transfer.h"

#include "binding.h"
#include "common/paths.h"
#include "common/shell.h"
#include "common/text.h"
#include "hostlink/protocol.h"

#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zepxfer {

namespace {

constexpr unsigned char kFlagUnset = 255;
constexpr std::size_t kErrorArea = hostlink::kMessageCapacity;
constexpr int kPathCapacity = 4096;

void setText(ResultArea& result, std::string_view cp1252)
{
    result.fill(0);
    std::size_t n = std::min(cp1252.size(), result.size() - 1);
    std::memcpy(result.data(), cp1252.data(), n);
}

// Our own texts are written in UTF-8 here; the area holds windows-1252.
void setMessage(ResultArea& result, const std::string& utf8)
{
    setText(result, zep::utf8ToCp1252(utf8));
}

std::string fsPath(std::string_view cp1252) { return zep::cp1252ToUtf8(cp1252); }

// Looks a script up below the program's folder through the library; empty when missing.
std::string findScript(const ZeplinkApi& api, const Context& ctx, const char* name)
{
    std::vector<char> found(kPathCapacity, 0);
    // Paths cross the library in windows-1252.
    int len = api.zexcelvbs(found.data(), kPathCapacity, zep::utf8ToCp1252(ctx.programFolder).c_str(), name);
    if (len <= 0 || len >= kPathCapacity)
        return {};
    return fsPath(std::string_view(found.data(), std::size_t(len)));
}

// An open session, closed once its operation has been read back.
class Session {
public:
    Session(const ZeplinkApi& api, const TransferRecord& r, ResultArea& result) : api_(api)
    {
        if (!handTlsKeys(api, r.tls)) {
            setMessage(result, std::string("Transfert refusé : la configuration demande TLS, que cette ") + kLibraryName
                                   + " ne sait pas établir (fonction ztls absente)");
            return;
        }
        std::vector<char> error(kErrorArea + 1, 0);
        unsigned char flag = kFlagUnset;
        sock_ = api.zinicom(r.host.c_str(), r.port.c_str(), r.user.c_str(), r.password.c_str(), &flag,
                            error.data());
        if (sock_ >= 0)
            identity_ = identity(sock_);
        if (sock_ < 0) {
            std::string text(error.data());
            if (text.empty())
                setMessage(result, "Connexion refusée par " + zep::cp1252ToUtf8(r.host) + " sur le port "
                                       + zep::cp1252ToUtf8(r.port));
            else
                setText(result, text);
        }
    }
    ~Session()
    {
        // The library may have closed it already (and the number be in use again):
        // only the same connection is closed.
        if (sock_ >= 0 && identity_.second != 0 && identity(sock_) == identity_)
            ::close(sock_);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    bool ok() const { return sock_ >= 0; }
    int sock() const { return sock_; }

    // The server's closing message becomes the outcome; the library tells how the
    // operation just run ended.
    int finish(ResultArea& result)
    {
        const bool done = !api_.zetat || api_.zetat() == 0;
        result.fill(0);
        int n = api_.zrecoi(sock_, result.data());
        result.back() = 0;
        if (n <= 0 && result[0] == 0) {
            setMessage(result, "Transfert interrompu : connexion perdue avec l'hôte");
            return kTransferFailed;
        }
        return done ? kTransferDone : kTransferStopped;
    }

private:
    // The configuration's own TLS keys go to the library; a library that cannot
    // take them must not connect in the clear.
    static bool handTlsKeys(const ZeplinkApi& api, const hostlink::TlsKeys& k)
    {
        if (!api.ztls)
            return !k.tls && !k.empreinte;
        api.ztls(k.tls ? k.tls->c_str() : nullptr, k.empreinte ? k.empreinte->c_str() : nullptr);
        return true;
    }

    // Each socket has an inode of its own: it tells the same connection from a new
    // file that took the number.
    static std::pair<dev_t, ino_t> identity(int sock)
    {
        struct stat st {};
        if (::fstat(sock, &st) != 0 || !S_ISSOCK(st.st_mode))
            return {0, 0};
        return {st.st_dev, st.st_ino};
    }

    const ZeplinkApi& api_;
    int sock_ = -1;
    std::pair<dev_t, ino_t> identity_{0, 0};
};

// Loads the library for one transfer and runs body with it; kTransferFailed with the
// reason in the area when it cannot be loaded.
template <class Body>
int withLibrary(const Context& ctx, ResultArea& result, Body body)
{
    result.fill(0);
    ZeplinkLibrary lib(ctx.libraryPath);
    if (!lib.ok()) {
        setMessage(result, lib.error());
        return kTransferFailed;
    }
    return body(lib.api());
}

// Opens the session, announces the operation, sends what it needs and reads the outcome.
template <class Send>
int exchange(const ZeplinkApi& api, const TransferRecord& r, int operation, ResultArea& result, Send send)
{
    Session session(api, r, result);
    if (!session.ok())
        return kTransferFailed;
    api.zquoi(session.sock(), operation);
    send(session.sock());
    return session.finish(result);
}

} // namespace

std::string outcomeText(const ResultArea& result)
{
    return std::string(result.data(), strnlen(result.data(), result.size()));
}

bool isSpreadsheet(std::string_view pcFile)
{
    std::string ext = zep::upperCp1252(extensionOf(pcFile));
    return ext == ".XLS" || ext == ".XLSX" || ext == ".ODS";
}

std::string workBase()
{
    std::string own = zep::privateRuntimeFolder("zep");
    return own.empty() ? zep::tempFolder() : own;
}

int sqlDownload(const Context& ctx, const TransferRecord& r, ResultArea& result)
{
    return withLibrary(ctx, result, [&](const ZeplinkApi& api) {
        api.zreptmp(zep::utf8ToCp1252(workBase()).c_str());
        if (findScript(api, ctx, kScriptToSheet).empty()) {
            setMessage(result, std::string("Fichier ") + kScriptToSheet + " introuvable");
            return kTransferFailed;
        }
        std::string params{r.typeLetter, r.firstLetter, r.secondLetter};
        params += r.pcFile;
        return exchange(api, r, hostlink::kOpSql, result, [&](int sock) {
            api.zenvoi(sock, r.hostObject.c_str());
            api.zenvoi(sock, params.c_str());
            api.zsql(sock);
        });
    });
}

int fileDownload(const Context& ctx, const TransferRecord& r, ResultArea& result)
{
    return withLibrary(ctx, result, [&](const ZeplinkApi& api) {
        std::string params{r.firstLetter, r.secondLetter};
        params += r.pcFile;
        return exchange(api, r, hostlink::kOpFileToPc, result, [&](int sock) {
            api.zenvoi(sock, r.hostObject.c_str());
            api.zenvoi(sock, params.c_str());
            api.zficpc(sock);
        });
    });
}

int fileUpload(const Context& ctx, const TransferRecord& r, ResultArea& result)
{
    return withLibrary(ctx, result, [&](const ZeplinkApi& api) {
        return exchange(api, r, hostlink::kOpFileToHost, result, [&](int sock) {
            api.zenvoi(sock, r.hostObject.c_str());
            api.zficas(sock, r.pcFile.c_str(), r.secondLetter);
        });
    });
}

int tableUpload(const Context& ctx, const TransferRecord& r, ResultArea& result)
{
    namespace fs = std::filesystem;
    return withLibrary(ctx, result, [&](const ZeplinkApi& api) {
        std::string script = findScript(api, ctx, kScriptFromSheet);
        if (script.empty()) {
            setMessage(result, std::string("Fichier ") + kScriptFromSheet + " introuvable");
            return kTransferFailed;
        }
        std::error_code ec;
        if (r.pcFile.empty() || !fs::is_regular_file(fsPath(r.pcFile), ec)) {
            setText(result, "Fichier " + r.pcFile + " introuvable");
            return kTransferFailed;
        }
        std::string pcFile = r.pcFile;
        // Converted before the session opens, so a failed conversion leaves no session behind.
        if (isSpreadsheet(pcFile)) {
            std::vector<char> work(kPathCapacity, 0);
            std::string base = workBase();
            int len = api.zreptmp2(work.data(), kPathCapacity, zep::utf8ToCp1252(base).c_str());
            std::string folder = len > 0 && len < kPathCapacity
                                     ? fsPath(std::string_view(work.data(), std::size_t(len)))
                                     : std::string();
            std::string converted = folder + "/" + fs::path(fsPath(pcFile)).filename().string();
            bool done = false;
            // Only into a work folder of its own: the base folder itself (the library's fallback)
            // may hold the user's files, the input among them.
            if (!folder.empty() && folder != base && fs::is_directory(folder, ec)) {
                fs::remove(converted, ec);
                done = zep::runAndWait({script, fsPath(pcFile), converted}) == 0
                       && fs::is_regular_file(converted, ec);
            }
            if (!done) {
                setText(result, "Conversion impossible du fichier " + r.pcFile);
                return kTransferFailed;
            }
            pcFile = zep::utf8ToCp1252(converted);
        }
        std::string params = r.library + r.saveFile + r.hostObject + r.secondLetter;
        return exchange(api, r, hostlink::kOpTableUpload, result, [&](int sock) {
            api.zenvoi(sock, params.c_str());
            api.zusql(sock, pcFile.c_str());
        });
    });
}

int runTransfer(Kind kind, const Context& ctx, const TransferRecord& r, ResultArea& result)
{
    switch (kind) {
    case Kind::SqlDownload:
        return sqlDownload(ctx, r, result);
    case Kind::IfsDownload:
    case Kind::SavfDownload:
        return fileDownload(ctx, r, result);
    case Kind::TableUpload:
        return tableUpload(ctx, r, result);
    case Kind::IfsUpload:
    case Kind::SavfUpload:
        return fileUpload(ctx, r, result);
    }
    return kTransferFailed;
}

} // namespace zepxfer
