#include "extraction.h"

#include "blockpipe.h"
#include "decode.h"
#include "names.h"

#include "common/decimal.h"
#include "common/safefile.h"
#include "common/shell.h"
#include "hostlink/frames.h"

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace zeplink {

namespace {

constexpr char kYes = 'O';
constexpr char kSheetOption[] = "O";
constexpr std::size_t kInlineBlocks = 32; // about 1 MB of rows

// Text goes to the file a buffer at a time; a failed write is remembered
// and nothing more is written.
class FileSink : public TextSink {
public:
    explicit FileSink(int fd) : fd_(fd) {}
    bool failed() const { return failed_; }

protected:
    void drain(const char* text, std::size_t n) override
    {
        while (fd_ >= 0 && !failed_ && n > 0) {
            ssize_t w = ::write(fd_, text, n);
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0) {
                failed_ = true;
                break;
            }
            text += w;
            n -= std::size_t(w);
        }
    }

private:
    int fd_;
    bool failed_ = false;
};

// The intermediate text file of the spreadsheet types, made new and private in
// the work folder; its path in path, or an invalid descriptor.
zep::Fd intermediateFile(WorkFolder& w, const std::string& output, std::string& path)
{
    path = w.path + "/" + replaceExtension(fileNamePart(output), ".txt");
    if (w.owned)
        return zep::createFresh(path, 0600);
    // A borrowed folder may hold a file of that name: never take it over.
    zep::Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd) {
        std::string templ = replaceExtension(path, "") + "-XXXXXX.txt";
        fd.reset(::mkostemps(templ.data(), 4, O_CLOEXEC));
        if (!fd)
            return fd;
        path = templ;
    }
    w.created.push_back(path);
    return fd;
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

// Formats and writes the row blocks put into the pipe until it is closed.
// Without a thread the caller formats each block itself.
std::thread startWriter(BlockPipe& pipe, RowFormatter& formatter, TextSink& sink)
{
    try {
        return std::thread([&pipe, &formatter, &sink] {
            while (BlockPipe::Slot* slot = pipe.next()) {
                formatter.rows({slot->data.data(), slot->size}, sink);
                pipe.done();
            }
        });
    } catch (const std::system_error&) {
        return {};
    }
}

} // namespace

bool zsql(Session& s, hostlink::Connection& conn)
{
    if (!ensureWorkFolder(s.work, s.defaultWorkFolder)) {
        conn.close();
        return false;
    }

    int n = s.receive(conn);
    if (n <= 1) {
        removeWorkFolder(s.work);
        return false;
    }
    const char* prep = reinterpret_cast<const char*>(s.buffer.data());
    const std::string hostName = n > kPrepName ? std::string(prep + kPrepName, std::size_t(n - kPrepName)) : "";
    s.toPc(n);
    const char type = prep[kPrepType];
    const bool header = n > kPrepHeader && prep[kPrepHeader] == kYes;
    const bool zip = n > kPrepZip && prep[kPrepZip] == kYes;

    std::string output, archive;
    std::string error = knownOutputType(type) ? prepareResult(s, hostName, zip, output, archive)
                                              : std::string("Type de sortie inconnu : ") + type;
    if (!error.empty()) {
        s.reply(conn, error);
        return false;
    }
    s.reply(conn, "OK");

    const bool sheet = spreadsheetType(type);
    const std::string outputDisk = diskName(output);
    std::string target = outputDisk;
    // The output was cleared by prepareResult: whatever stands there now is not ours to write through.
    zep::Fd file = sheet ? intermediateFile(s.work, outputDisk, target)
                         : zep::Fd(::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    const int fd = file.get();
    FileSink sink(fd);

    // This thread receives; the row blocks are formatted and written on
    // another, so the next block arrives while the last one is written.
    const char separator = zep::userDecimalSeparator();
    std::unique_ptr<RowFormatter> formatter;
    BlockPipe pipe;
    std::thread writer;
    std::size_t rowBlocks = 0;
    bool lost = false;
    std::string refused;
    for (;;) {
        // Blocks are read as they stand: nothing past their length is looked at.
        n = hostlink::rcvtrame(conn, s.buffer.data(), 2, s.link.brouillage);
        if (n <= 0) {
            lost = true;
            break;
        }
        if (n == 1 || hostlink::getBE16(s.buffer.data()) == 0)
            break;
        if (!formatter) {
            n = hostlink::rcvtrame(conn, s.columns.data(), hostlink::kMessageCapacity, s.link.brouillage);
            if (n <= 0) {
                lost = true;
                break;
            }
            std::vector<Column> columns = parseColumns(std::span<const uint8_t>(s.columns.data(), std::size_t(n)));
            refused = refusedColumns(columns);
            if (!refused.empty())
                columns.clear(); // the rows are received and dropped
            formatter = std::make_unique<RowFormatter>(type, std::move(columns), s.link.tabhote.data(), separator);
            if (header)
                sink.append(formatter->header());
            continue;
        }
        // Small results are done on this thread: starting another costs more.
        if (!writer.joinable() && ++rowBlocks == kInlineBlocks)
            writer = startWriter(pipe, *formatter, sink);
        BlockPipe::Slot& slot = pipe.free();
        n = hostlink::rcvtrame(conn, slot.data.data(), hostlink::kMessageCapacity, s.link.brouillage);
        if (n <= 0) {
            lost = true;
            break;
        }
        slot.size = std::size_t(n);
        if (writer.joinable()) {
            pipe.put();
        } else {
            formatter->rows({slot.data.data(), slot.size}, sink);
        }
    }
    pipe.close();
    if (writer.joinable())
        writer.join();

    const bool opened = fd >= 0;
    sink.flush();
    bool written = opened && !sink.failed();
    if (opened && ::close(file.release()) != 0)
        written = false;
    if (lost) {
        // The partial file stays; the host gets no final answer.
        removeWorkFolder(s.work);
        return false;
    }

    if (!opened)
        error = "Impossible de cr\xE9" "er le fichier " + (target.empty() ? output : target);
    else if (!written)
        error = "Erreur d'\xE9" "criture dans le fichier " + target;
    else if (!refused.empty())
        error = refused;

    if (sheet && opened) {
        if (error.empty() && !emptyFile(target))
            error = runScript(s.scriptPath, target, outputDisk, type);
        ::unlink(target.c_str());
    }
    if (error.empty() && zip && exists(outputDisk))
        error = packResult(outputDisk, archive);

    s.reply(conn, error.empty() ? std::string("OK") : error);
    removeWorkFolder(s.work);
    return error.empty();
}

} // namespace zeplink
