#include "binding.h"

#include "hostlink/folders.h"

#include <dlfcn.h>

namespace zepxfer {

namespace {

constexpr const char* kLoadFailed = "Problème chargement DLL";

template <typename F>
bool bind(void* handle, const char* name, F& slot, std::string& missing)
{
    void* sym = dlsym(handle, name);
    if (!sym) {
        if (missing.empty())
            missing = name;
        return false;
    }
    slot = reinterpret_cast<F>(sym);
    return true;
}

} // namespace

ZeplinkLibrary::ZeplinkLibrary(const std::string& path)
{
    void* handle = path.empty() ? nullptr : dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        error_ = kLoadFailed;
        return;
    }
    std::string missing;
    bind(handle, "zenvoi", api_.zenvoi, missing);
    bind(handle, "zinicom", api_.zinicom, missing);
    bind(handle, "zebcdic", api_.zebcdic, missing);
    bind(handle, "zferme", api_.zferme, missing);
    bind(handle, "zsql", api_.zsql, missing);
    bind(handle, "zreptmp", api_.zreptmp, missing);
    bind(handle, "zreptmp2", api_.zreptmp2, missing);
    bind(handle, "zrecoi", api_.zrecoi, missing);
    bind(handle, "zexcelvbs", api_.zexcelvbs, missing);
    bind(handle, "zquoi", api_.zquoi, missing);
    bind(handle, "zficpc", api_.zficpc, missing);
    bind(handle, "zficas", api_.zficas, missing);
    bind(handle, "zusql", api_.zusql, missing);
    // Not among the thirteen: a library without it still transfers, and the
    // outcome then comes from the server's closing message alone.
    api_.zetat = reinterpret_cast<int (*)()>(dlsym(handle, "zetat"));
    // Needed only by a configuration that has TLS keys of its own.
    api_.ztls = reinterpret_cast<void (*)(const char*, const char*)>(dlsym(handle, "ztls"));
    if (!missing.empty()) {
        // A library without one of the exports would be called through a null entry.
        error_ = std::string(kLoadFailed) + " : fonction " + missing + " absente de " + kLibraryName;
        api_ = ZeplinkApi();
        dlclose(handle);
        return;
    }
    handle_ = handle;
}

ZeplinkLibrary::~ZeplinkLibrary()
{
    if (handle_)
        dlclose(handle_);
}

std::string findLibrary(const std::string& folder)
{
    return hostlink::cherchefic(folder, kLibraryName);
}

} // namespace zepxfer
