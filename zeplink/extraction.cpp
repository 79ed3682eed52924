#include "extraction.h"

#include "decode.h"
#include "names.h"

#include "common/decimal.h"
#include "common/shell.h"
#include "hostlink/socket.h"

#include <cstdio>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace zeplink {

namespace {

constexpr char kYes = 'O';
constexpr char kSheetOption[] = "O";
constexpr std::size_t kFileBuffer = 1 << 18;

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// Rows go straight to the file; a failed write is remembered.
class FileSink : public RowSink {
public:
    explicit FileSink(FILE* f) : f_(f) {}
    void row(const char* text, std::size_t n) override
    {
        if (f_ && n > 0 && ::fwrite_unlocked(text, 1, n, f_) != n)
            failed_ = true;
    }
    bool failed() const { return failed_; }

private:
    FILE* f_;
    bool failed_ = false;
};

// The intermediate text file of the spreadsheet types, made new in the work folder.
std::string intermediateFile(WorkFolder& w, const std::string& output)
{
    std::string path = w.path + "/" + replaceExtension(fileNamePart(output), ".txt");
    if (w.owned) {
        ::unlink(path.c_str());
        return path;
    }
    // A borrowed folder may hold a file of that name: never take it over.
    if (exists(path)) {
        std::string templ = replaceExtension(path, "") + "-XXXXXX.txt";
        int fd = ::mkstemps(templ.data(), 4);
        if (fd < 0)
            return {};
        ::close(fd);
        path = templ;
    }

    w.created.push_back(path);
    return path;
}

bool emptyFile(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && st.st_size == 0;
}

// Runs the spreadsheet script; an error text when no spreadsheet came out of it.
std::string runScript(const std::string& script, const std::string& text, const std::string& output, char type)
{
    if (script.empty())
        return "Script de conversion en tableur introuvable";
    std::vector<std::string> argv{script, text, output};
    if (type == kOutSheet)
        argv.push_back(kSheetOption);
    int rc = zep::runAndWait(argv);
    if (rc != 0 || !exists(output))
        return "La conversion de " + fileNamePart(output) + " par " + fileNamePart(script) + " a \xE9" "chou\xE9";
    return {};
}

} // namespace

void zsql(Session& s, int sock)
{
    if (!ensureWorkFolder(s.work, s.defaultWorkFolder)) {
        hostlink::closeSocket(sock);
        return;
    }

    int n = s.receive(sock);
    if (n <= 1) {
        removeWorkFolder(s.work);
        return;
    }
    s.toPc(n);
    const char* prep = reinterpret_cast<const char*>(s.buffer.data());
    const char type = prep[kPrepType];
    const bool header = n > kPrepHeader && prep[kPrepHeader] == kYes;
    const bool zip = n > kPrepZip && prep[kPrepZip] == kYes;
    const std::string output = n > kPrepName ? std::string(prep + kPrepName, std::size_t(n - kPrepName)) : "";

    std::string archive;
    std::string error = knownOutputType(type) ? prepareResult(s, output, zip, archive)
                                              : std::string("Type de sortie inconnu : ") + type;
    if (!error.empty()) {
        s.reply(sock, error);
        return;
    }
    s.reply(sock, "OK");

    const bool sheet = spreadsheetType(type);
    const std::string outputDisk = diskName(output);
    std::string target = sheet ? intermediateFile(s.work, outputDisk) : outputDisk;
    File file(target.empty() ? nullptr : std::fopen(target.c_str(), "wb"));
    std::vector<char> fileBuffer;
    if (file) {
        fileBuffer.resize(kFileBuffer);
        std::setvbuf(file.get(), fileBuffer.data(), _IOFBF, fileBuffer.size());
    }
    FileSink sink(file.get());

    const char separator = zep::userDecimalSeparator();
    std::unique_ptr<RowFormatter> formatter;
    bool lost = false;
    for (;;) {
        n = s.receive(sock, 2);
        if (n <= 0) {
            lost = true;
            break;
        }
        if (n == 1 || hostlink::getBE16(s.buffer.data()) == 0)
            break;
        n = s.receive(sock);
        if (n <= 0) {
            lost = true;
            break;
        }
        std::span<const uint8_t> block(s.buffer.data(), std::size_t(n));
        if (!formatter) {
            std::copy(block.begin(), block.end(), s.columns.begin());
            formatter = std::make_unique<RowFormatter>(
                type, parseColumns(std::span<const uint8_t>(s.columns.data(), std::size_t(n))),
                s.link.tabhote.data(), separator);
            if (header) {
                std::string h = formatter->header();
                sink.row(h.data(), h.size());
            }
        } else {
            formatter->rows(block, sink);
        }
    }

    const bool opened = bool(file);
    bool written = opened && !sink.failed();
    if (opened && std::fclose(file.release()) != 0)
        written = false;
    if (lost) {
        // The partial file stays; the host gets no final answer.
        removeWorkFolder(s.work);
        return;
    }

    if (!opened)
        error = "Impossible de cr\xE9" "er le fichier " + (target.empty() ? output : target);
    else if (!written)
        error = "Erreur d'\xE9" "criture dans le fichier " + target;

    if (sheet && opened) {
        if (error.empty() && !emptyFile(target))
            error = runScript(s.scriptPath, target, outputDisk, type);
        ::unlink(target.c_str());
    }
    if (error.empty() && zip && exists(outputDisk))
        error = packResult(outputDisk, archive);

    s.reply(sock, error.empty() ? std::string("OK") : error);
    removeWorkFolder(s.work);
}

} // namespace zeplink
