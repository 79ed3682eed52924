// Back-off after wrong passwords and the bound on verifications at once.

#include "demohost/guard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using demohost::GuardLimits;
using demohost::LoginGuard;
using namespace std::chrono_literals;

namespace {

constexpr LoginGuard::Clock::time_point kStart{std::chrono::hours(1)};

} // namespace

TEST(LoginGuard, WrongPasswordsSlowTheAddressAndTheUserDown)
{
    // Attempts one after the other; each fails except when said.
    struct Attempt {
        const char* address;
        const char* user;
        std::chrono::milliseconds at;   // since the start
        std::chrono::milliseconds wait; // expected before it is verified
        bool passes;
    };
    const Attempt attempts[] = {
        {"10.0.0.1", "MARIE", 0ms, 0ms, false},
        {"10.0.0.1", "MARIE", 0ms, 200ms, false},     // the first failure costs 200 ms
        {"10.0.0.1", "MARIE", 200ms, 400ms, false},   // then 400
        {"10.0.0.2", "MARIE", 600ms, 800ms, false},   // the user is slowed from any address
        {"10.0.0.1", "PAUL", 700ms, 700ms, false},    // and the address for any user
        {"10.0.0.3", "JEAN", 1400ms, 0ms, false},     // others are not
        {"10.0.0.1", "MARIE", 2000ms, 1000ms, true},  // a good password waits too, then clears both
        {"10.0.0.1", "MARIE", 3100ms, 0ms, false},
    };
    LoginGuard guard;
    for (const Attempt& a : attempts) {
        auto now = kStart + a.at;
        EXPECT_EQ(guard.admit(a.address, a.user, now), std::chrono::duration_cast<LoginGuard::Clock::duration>(a.wait))
            << a.address << " " << a.user << " at " << a.at.count();
        if (a.passes)
            guard.succeeded(a.address, a.user);
        else
            guard.failed(a.address, a.user, now + a.wait);
    }
}

TEST(LoginGuard, WaitsStopGrowingAndAreForgottenAfterAQuietWhile)
{
    GuardLimits limits;
    limits.longestDelay = 1000ms;
    limits.forget = 60s;
    LoginGuard guard(limits);
    auto now = kStart;
    for (int i = 0; i < 10; ++i) {
        now += guard.admit("a", "u", now);
        guard.failed("a", "u", now);
    }
    EXPECT_EQ(guard.admit("a", "u", now), LoginGuard::Clock::duration(1000ms));
    EXPECT_EQ(guard.admit("a", "u", now + 61s), LoginGuard::Clock::duration::zero());
}

TEST(LoginGuard, OnlySoManyVerificationsRunAtOnce)
{
    GuardLimits limits;
    limits.verifications = 2;
    LoginGuard guard(limits);
    std::atomic<int> running{0}, most{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 6; ++i)
        threads.emplace_back([&, i] {
            const std::string n = std::to_string(i);
            auto verdict = guard.check(std::string("10.0.0.").append(n), std::string("U").append(n), [&] {
                int now = ++running;
                int seen = most.load();
                while (now > seen && !most.compare_exchange_weak(seen, now)) {
                }
                std::this_thread::sleep_for(30ms);
                --running;
                return true;
            }, LoginGuard::Clock::now() + 10s);
            EXPECT_EQ(verdict, LoginGuard::Verdict::Accepted);
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(most.load(), 2);
}
