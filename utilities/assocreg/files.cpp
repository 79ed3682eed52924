#include "files.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace zep::assocreg {

namespace {

std::string failure(const std::string& path, int err)
{
    return "Écriture impossible de " + path + " : " + std::strerror(err);
}

} // namespace

std::string writeWhole(const std::string& path, std::string_view bytes)
{
    const std::filesystem::path target(path);
    std::error_code ec;
    std::filesystem::create_directories(target.parent_path(), ec);
    if (ec)
        return failure(path, ec.value());

    std::string temp = path + ".XXXXXX";
    int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return failure(path, errno);

    int err = 0;
    std::size_t done = 0;
    while (done < bytes.size() && err == 0) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno != EINTR)
            err = errno;
        else if (n > 0)
            done += std::size_t(n);
    }
    if (err == 0 && fchmod(fd, 0644) != 0)
        err = errno;
    if (close(fd) != 0 && err == 0)
        err = errno;
    if (err == 0 && rename(temp.c_str(), path.c_str()) != 0)
        err = errno;
    if (err != 0) {
        unlink(temp.c_str());
        return failure(path, err);
    }
    return {};
}

} // namespace zep::assocreg
