#pragma once
// Binding to libzeplink.so at run time: loaded for one transfer, its exports
// looked up by name, unloaded when the binding ends.

#include <string>

namespace zepxfer {

inline constexpr const char* kLibraryName = "libzeplink.so";

// The library's C boundary; every text is zero-terminated windows-1252.
struct ZeplinkApi {
    int (*zinicom)(const char* host, const char* port, const char* user, const char* password,
                   unsigned char* flag, char* errtext) = nullptr;
    int (*zenvoi)(int sock, const char* text) = nullptr;
    int (*zrecoi)(int sock, char* text) = nullptr;
    void (*zquoi)(int sock, int code) = nullptr;
    void (*zferme)(int sock, unsigned char* flag) = nullptr;
    void (*zebcdic)(const unsigned char* tabhote, const unsigned char* tabpc) = nullptr;
    void (*zreptmp)(const char* base) = nullptr;
    int (*zreptmp2)(char* result, int capacity, const char* base) = nullptr;
    int (*zexcelvbs)(char* result, int capacity, const char* folder, const char* name) = nullptr;
    void (*zsql)(int sock) = nullptr;
    void (*zficpc)(int sock) = nullptr;
    void (*zficas)(int sock, const char* pcfile, char letter) = nullptr;
    void (*zusql)(int sock, const char* pcfile) = nullptr;
    int (*zetat)() = nullptr; // optional
    void (*ztls)(const char* tls, const char* empreinte) = nullptr; // optional
};

class ZeplinkLibrary {
public:
    // Loads the file and binds every export; on failure error() holds the French text
    // and nothing stays loaded.
    explicit ZeplinkLibrary(const std::string& path);
    ~ZeplinkLibrary();
    ZeplinkLibrary(const ZeplinkLibrary&) = delete;
    ZeplinkLibrary& operator=(const ZeplinkLibrary&) = delete;

    bool ok() const { return handle_ != nullptr; }
    const std::string& error() const { return error_; }
    const ZeplinkApi& api() const { return api_; }

private:
    void* handle_ = nullptr;
    ZeplinkApi api_;
    std::string error_;
};

// First file named libzeplink.so below folder, depth first; empty when none.
std::string findLibrary(const std::string& folder);

} // namespace zepxfer
