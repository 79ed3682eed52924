#include "transfer.h"

#include "common/safefile.h"
#include "hostlink/codepage.h"

#include <cctype>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace zeplink {

namespace {

constexpr char kYes = 'O';
constexpr uint8_t kLineFeed = '\n';
constexpr uint8_t kCarriageReturn = '\r';

using zep::File;

bool isLineEnd(uint8_t b) { return b == kLineFeed || b == kCarriageReturn; }

// Reads up to kBlock bytes into the buffer; -1 on a read error.
long readBlock(FILE* f, uint8_t* buf)
{
    std::size_t got = std::fread(buf, 1, kBlock, f);
    return std::ferror(f) ? -1 : long(got);
}

} // namespace

bool zficpc(Session& s, hostlink::Connection& conn)
{
    int n = s.receive(conn);
    if (n <= 1)
        return false;
    const char* prep = reinterpret_cast<const char*>(s.buffer.data());
    const std::string hostName = n > kDownName ? std::string(prep + kDownName, std::size_t(n - kDownName)) : "";
    s.toPc(n);
    const bool translate = std::toupper(static_cast<unsigned char>(prep[kDownTranslate])) == kYes;
    const bool zip = n > kDownZip && prep[kDownZip] == kYes;

    std::string name, archive;
    std::string error = prepareResult(s, hostName, zip, name, archive);
    if (!error.empty()) {
        s.reply(conn, error);
        return false;
    }
    s.reply(conn, "OK");
    const std::string disk = diskName(name);
    // The name was cleared by prepareResult: whatever stands there now is not ours to write through.
    int fd = ::open(disk.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    File file(fd >= 0 ? ::fdopen(fd, "wb") : nullptr);
    if (!file && fd >= 0)
        ::close(fd);
    bool written = bool(file);

    for (;;) {
        n = s.receive(conn, 2);
        if (n <= 0)
            return false; // lost: the partial file is closed, nothing more is sent
        if (n == 1 || hostlink::getBE16(s.buffer.data()) == 0)
            break;
        n = s.receive(conn);
        if (n <= 0)
            return false;
        if (translate)
            s.toPc(n);
        if (file && std::fwrite(s.buffer.data(), 1, std::size_t(n), file.get()) != std::size_t(n))
            written = false;
    }

    if (file && std::fclose(file.release()) != 0)
        written = false;
    if (!written)
        error = "Impossible d'\xE9" "crire le fichier " + name;
    else if (zip)
        error = packResult(disk, archive);
    s.reply(conn, error.empty() ? std::string("OK") : error);
    return error.empty();
}

bool zficas(Session& s, hostlink::Connection& conn, const char* pcfile, char letter)
{
    int n = s.receive(conn);
    if (n <= 1)
        return false;
    s.toPc(n);

    // A file that cannot be read ends the session: the host never takes a
    // partial or empty file for the real one.
    File file(pcfile ? std::fopen(diskName(pcfile).c_str(), "rb") : nullptr);
    struct stat st;
    if (!file || ::fstat(::fileno(file.get()), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > 0xFFFFFFFFLL) {
        conn.close();
        return false;
    }
    uint8_t size[4];
    hostlink::putBE32(size, uint32_t(st.st_size));
    s.sendBytes(conn, size, 4);

    for (;;) {
        s.buffer.fill(0);
        long got = readBlock(file.get(), s.buffer.data());
        if (got < 0) {
            conn.close();
            return false;
        }
        if (letter == kYes)
            hostlink::traduit(unsigned(got), s.buffer.data(), s.link.tabpc.data());
        if (s.sendBytes(conn, s.buffer.data(), int(got)) != 0)
            return false;
        if (std::size_t(got) < kBlock)
            return true;
    }
}

bool zusql(Session& s, hostlink::Connection& conn, const char* pcfile)
{
    if (!ensureWorkFolder(s.work, s.defaultWorkFolder)) {
        conn.close();
        return false;
    }
    bool done = false;
    int n = s.receive(conn);
    if (n > 1) {
        s.toPc(n);
        File file(pcfile ? std::fopen(diskName(pcfile).c_str(), "rb") : nullptr);
        struct stat st;
        if (!file || ::fstat(::fileno(file.get()), &st) != 0 || !S_ISREG(st.st_mode)) {
            // Nothing may reach the table: an empty upload would clear a replaced member.
            conn.close();
            removeWorkFolder(s.work);
            return false;
        }
        for (;;) {
            s.buffer.fill(0);
            long got = readBlock(file.get(), s.buffer.data());
            if (got < 0) {
                conn.close();
                break;
            }
            std::size_t len = std::size_t(got);
            // Only a short read ends the loop: a file that ends on a full block is
            // followed by an empty one, which the host may wait for.
            bool last = len < kBlock;
            if (!last) {
                // Whole lines only: the part after the last line feed starts the next block.
                std::size_t lf = len;
                while (lf > 0 && s.buffer[lf - 1] != kLineFeed)
                    --lf;
                if (lf > 0) {
                    std::fseek(file.get(), -long(len - lf), SEEK_CUR);
                    len = lf - 1;
                    if (len > 0 && s.buffer[len - 1] == kCarriageReturn)
                        --len;
                }
                // A line longer than a block goes as it stands.
            } else {
                while (len > 0 && isLineEnd(s.buffer[len - 1]))
                    --len;
            }
            hostlink::traduit(unsigned(len), s.buffer.data(), s.link.tabpc.data());
            s.sendBytes(conn, s.buffer.data(), int(len));

            n = s.receive(conn);
            if (n <= 0)
                break;
            s.toPc(n);
            if (last || n == 1) {
                // A one-byte answer: the host stopped the upload.
                done = n > 1;
                if (n > 1)
                    s.sendBytes(conn, s.buffer.data(), 1);
                break;
            }
        }
    }
    removeWorkFolder(s.work);
    return done;
}

} // namespace zeplink
