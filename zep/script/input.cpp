#include "zep/script/input.h"

#include "zep/script/command.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace zep::script {

namespace {
constexpr std::size_t kReadChunk = 4096;
} // namespace

void LineReader::take(std::string_view chunk)
{
    for (char c : chunk) {
        if (c == '\n') {
            lines_.push_back(std::move(current_));
            current_.clear();
        } else if (current_.size() <= kMaxLine) {
            current_ += c; // past the bound only one byte more is kept
        }
    }
}

std::optional<std::string> LineReader::next(const std::function<void()>& beforeWait)
{
    for (;;) {
        handover_.serve();
        if (!lines_.empty()) {
            std::string line = std::move(lines_.front());
            lines_.pop_front();
            return line;
        }
        if (ended_) {
            if (current_.empty())
                return std::nullopt;
            std::string last = std::move(current_);
            current_.clear();
            return last;
        }
        if (beforeWait)
            beforeWait();
        pollfd fds[2] = {{fd_, POLLIN, 0}, {handover_.wakeFd(), POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno != EINTR)
                ended_ = true;
            continue;
        }
        if (fds[0].revents == 0)
            continue;
        char chunk[kReadChunk];
        ssize_t n = ::read(fd_, chunk, sizeof chunk);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            ended_ = true;
        else
            take({chunk, std::size_t(n)});
    }
}

} // namespace zep::script
