#pragma once
// A few threads of their own for password hashes and their checks. An
// Argon2id hash takes tens of milliseconds and tens of megabytes by design,
// and anyone can ask for one without logging in: on the store's thread they
// would hold every ranking list and counted result behind them. Here they
// wait only for each other, in a queue with a bound.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace qvl::store {

class HashPool {
public:
    using Job = std::function<void()>;

    // threads and maxQueued are at least one.
    HashPool(std::size_t threads, std::size_t maxQueued);
    // Drops the jobs still waiting, lets the running ones end, joins.
    ~HashPool();
    HashPool(const HashPool &) = delete;
    HashPool &operator=(const HashPool &) = delete;

    // False when maxQueued jobs already wait for a thread: the caller
    // refuses its request instead of letting the wait grow.
    bool submit(Job job);

private:
    void run();

    std::size_t maxQueued_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> queue_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

} // namespace qvl::store
