#include "zep/script/input.h"

#include "zep/script/command.h"

#include <unistd.h>

#include <cerrno>
#include <thread>

namespace zep::script {

namespace {
constexpr std::size_t kReadChunk = 4096;
// Lines read ahead of the one being run: the input is never held whole.
constexpr std::size_t kLinesAhead = 16;
constexpr std::chrono::hours kLongWait{1};
} // namespace

struct LineReader::Shared {
    std::mutex mutex;
    std::condition_variable room;
    std::deque<std::string> lines;
    bool ended = false;
    bool closing = false;
};

LineReader::LineReader(int fd, session::QueueHandover& handover)
    : shared_(std::make_shared<Shared>()), handover_(handover)
{
    // The thread may outlive this object (blocked in read at exit): it keeps the
    // shared state, and reaches the handover only while this object lives.
    std::thread([fd, shared = shared_, wake = &handover] {
        std::string line;
        bool overlong = false;
        char buf[kReadChunk];
        auto deliver = [&](std::string text) {
            std::unique_lock lock(shared->mutex);
            shared->room.wait(lock, [&] { return shared->lines.size() < kLinesAhead || shared->closing; });
            if (shared->closing)
                return false;
            shared->lines.push_back(std::move(text));
            wake->post([] {});
            return true;
        };
        for (;;) {
            ssize_t n = ::read(fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            for (ssize_t i = 0; i < n; ++i) {
                if (buf[i] == '\n') {
                    if (!deliver(std::move(line)))
                        return;
                    line.clear();
                    overlong = false;
                } else if (line.size() <= kMaxLine) {
                    line += buf[i];
                } else {
                    overlong = true; // kept one byte over the bound: the parser refuses it
                }
            }
        }
        if (!line.empty() || overlong)
            if (!deliver(std::move(line)))
                return;
        std::lock_guard lock(shared->mutex);
        if (shared->closing)
            return;
        shared->ended = true;
        wake->post([] {});
    }).detach();
}

LineReader::~LineReader()
{
    std::lock_guard lock(shared_->mutex);
    shared_->closing = true;
    shared_->room.notify_all();
}

std::optional<std::string> LineReader::next()
{
    for (;;) {
        handover_.serve();
        {
            std::lock_guard lock(shared_->mutex);
            if (!shared_->lines.empty()) {
                std::string line = std::move(shared_->lines.front());
                shared_->lines.pop_front();
                shared_->room.notify_all();
                return line;
            }
            if (shared_->ended)
                return std::nullopt;
        }
        handover_.waitForWork(kLongWait);
    }
}

} // namespace zep::script
