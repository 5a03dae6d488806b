/*
 * A fixed set of worker threads drains a bounded FIFO of jobs. submit appends under the mutex and
 * wakes one worker, and each worker pops the front job and runs it outside the lock. Destruction
 * sets stopping_, empties the queue, wakes every worker and joins them.
 */
#include "store/hash_pool.h"

#include <spdlog/spdlog.h>

#include <algorithm>

namespace qvl::store {

HashPool::HashPool(std::size_t threads, std::size_t maxQueued) : maxQueued_(std::max<std::size_t>(1, maxQueued))
{
    threads = std::max<std::size_t>(1, threads);
    threads_.reserve(threads);
    for (std::size_t i = 0; i < threads; ++i)
        threads_.emplace_back([this] { run(); });
}

HashPool::~HashPool()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        queue_.clear();
    }
    wake_.notify_all();
    for (std::thread &t : threads_)
        t.join();
}

bool HashPool::submit(Job job)
{
    {
        std::lock_guard lock(mutex_);
        if (stopping_ || queue_.size() >= maxQueued_)
            return false;
        queue_.push_back(std::move(job));
    }
    wake_.notify_one();
    return true;
}

void HashPool::run()
{
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            // Checked before the queue, so workers leave even while jobs remain.
            if (stopping_)
                return;
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        try {
            // Run without the lock, so other workers and submit go on meanwhile.
            job();
        } catch (const std::exception &e) {
            // Jobs answer their own failures; this is one that did not.
            spdlog::error("hash pool: a job failed: {}", e.what());
        }
    }
}

} // namespace qvl::store
