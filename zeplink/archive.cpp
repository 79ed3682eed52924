#include "archive.h"

#include "common/safefile.h"

#include <zip.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zeplink {

namespace {

constexpr std::size_t kChunk = 1 << 16;

zip_fileinfo entryInfo(const std::string& file)
{
    zip_fileinfo info{};
    struct stat st;
    time_t t = ::stat(file.c_str(), &st) == 0 ? st.st_mtime : std::time(nullptr);
    struct tm local;
    localtime_r(&t, &local);
    info.tmz_date.tm_sec = unsigned(local.tm_sec);
    info.tmz_date.tm_min = unsigned(local.tm_min);
    info.tmz_date.tm_hour = unsigned(local.tm_hour);
    info.tmz_date.tm_mday = unsigned(local.tm_mday);
    info.tmz_date.tm_mon = unsigned(local.tm_mon);
    info.tmz_date.tm_year = unsigned(local.tm_year + 1900);
    return info;
}

bool writeEntry(zipFile zf, const std::string& file, const std::string& entryName)
{
    zep::File in(std::fopen(file.c_str(), "rb"));
    if (!in)
        return false;
    struct stat st;
    bool large = ::stat(file.c_str(), &st) == 0 && st.st_size >= 0xFFFFFFFFLL;
    zip_fileinfo info = entryInfo(file);
    if (zipOpenNewFileInZip64(zf, entryName.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                              Z_DEFAULT_COMPRESSION, large ? 1 : 0) != ZIP_OK)
        return false;
    std::vector<char> buf(kChunk);
    bool ok = true;
    std::size_t n;
    while (ok && (n = std::fread(buf.data(), 1, buf.size(), in.get())) > 0)
        ok = zipWriteInFileInZip(zf, buf.data(), unsigned(n)) == ZIP_OK;
    ok = ok && !std::ferror(in.get());
    return zipCloseFileInZip(zf) == ZIP_OK && ok;
}

} // namespace

bool zipOneFile(const std::string& archive, const std::string& file, const std::string& entryName)
{
    zipFile zf = zipOpen64(archive.c_str(), APPEND_STATUS_CREATE);
    if (!zf)
        return false;
    bool ok = writeEntry(zf, file, entryName);
    ok = zipClose(zf, nullptr) == ZIP_OK && ok;
    if (!ok)
        ::unlink(archive.c_str());
    return ok;
}

} // namespace zeplink
