// SPDX-License-Identifier: MIT
// The strong page's key: PBKDF2-HMAC-SHA256 over the password's UTF-8 bytes and a salt.
#include "zor/strong_key.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace zor {
namespace {

std::function<bool()> LeaveAsked;
std::atomic<int> Abandoned{0};

// How often a caller asks whether to go on while its derivation runs.
constexpr auto AskEvery = std::chrono::milliseconds(10);

// What the thread works on: its own, so that a caller gone meanwhile takes nothing from under it.
struct TDerivation {
    std::string Password;
    TStrongKey Key;
    std::mutex Guard;
    std::condition_variable Finished;
    bool Done = false;
    bool Left = false;
    std::exception_ptr Failure;
};

void Derive(std::string_view passwordUtf8, TStrongKey& key) {
    Pbkdf2HmacSha256(passwordUtf8, key.Salt.data(), key.Salt.size(), key.Iterations, key.Key.data(), key.Key.size());
}

}  // namespace

void SetDerivationAbandon(std::function<bool()> leave) { LeaveAsked = std::move(leave); }

int AbandonedDerivationsRunning() { return Abandoned.load(); }

TStrongKey DeriveStrongKey(std::string_view passwordUtf8, std::uint32_t iterations, const TStrongSalt& salt) {
    TStrongKey key;
    key.Iterations = iterations;
    key.Salt = salt;
    if (!LeaveAsked) {
        Derive(passwordUtf8, key);
        return key;
    }
    auto work = std::make_shared<TDerivation>();
    work->Password.assign(passwordUtf8);
    work->Key = key;
    std::thread thread([work] {
        std::exception_ptr failure;
        try {
            Derive(work->Password, work->Key);
        } catch (...) {
            failure = std::current_exception();
        }
        const std::lock_guard lock(work->Guard);
        work->Failure = failure;
        work->Done = true;
        std::fill(work->Password.begin(), work->Password.end(), '\0');
        if (work->Left) {
            std::fill(work->Key.Key.begin(), work->Key.Key.end(), std::uint8_t{0});
            --Abandoned;
        }
        work->Finished.notify_all();
    });
    std::unique_lock lock(work->Guard);
    while (!work->Finished.wait_for(lock, AskEvery, [&] { return work->Done; })) {
        if (LeaveAsked()) {
            work->Left = true;
            ++Abandoned;
            lock.unlock();
            thread.detach();
            throw TDerivationAbandoned();
        }
    }
    lock.unlock();
    thread.join();
    if (work->Failure) std::rethrow_exception(work->Failure);
    key = work->Key;
    std::fill(work->Key.Key.begin(), work->Key.Key.end(), std::uint8_t{0});
    return key;
}

TStrongKey DeriveStrongKey(std::string_view passwordUtf8, std::uint32_t iterations) {
    TStrongSalt salt{};
    StrongRandomBytes(salt.data(), salt.size());
    return DeriveStrongKey(passwordUtf8, iterations, salt);
}

}  // namespace zor
