#pragma once
// What stands between a password guesser and the user file: wrong passwords
// slow down the next attempts of the same address and of the same user
// (doubling waits, forgotten after a quiet while or a success), and only a
// few verifications run at once (each Argon2id check takes 64 MiB).

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <semaphore>
#include <string>

namespace demohost {

struct GuardLimits {
    int verifications = 2;                        // verifications running at once
    std::chrono::milliseconds firstDelay{200};    // wait after the first failure
    std::chrono::milliseconds longestDelay{8000}; // the waits double up to this
    std::chrono::seconds forget{900};             // a quiet key starts afresh
};

class LoginGuard {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int kMostVerifications = 64;

    explicit LoginGuard(GuardLimits limits = {});

    // How long an attempt arriving now for this address and user waits before
    // it is verified. The turn is taken: an attempt arriving just after waits
    // behind it.
    Clock::duration admit(const std::string& address, const std::string& user, Clock::time_point now);
    void failed(const std::string& address, const std::string& user, Clock::time_point now);
    void succeeded(const std::string& address, const std::string& user);

    enum class Verdict { Accepted, Refused, TooLate };
    // The whole check: waits its turn (never past deadline), then runs verify
    // among at most `verifications` at once, and records the outcome.
    Verdict check(const std::string& address, const std::string& user, const std::function<bool()>& verify,
                  Clock::time_point deadline);

private:
    struct Record {
        int failures = 0;
        Clock::time_point notBefore{};
        Clock::time_point last{};
    };
    Clock::duration delay(int failures) const;
    void take(Record& r, Clock::time_point at);
    void prune(Clock::time_point now);

    GuardLimits limits_;
    std::mutex mutex_;
    std::map<std::string, Record> records_; // "a:" + address, "u:" + user
    std::counting_semaphore<kMostVerifications> slots_;
};

} // namespace demohost
