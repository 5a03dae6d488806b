#include "store/worker.h"

#include <spdlog/spdlog.h>

namespace qvl::store {

Worker::Worker(Database db, Limits limits) : db_(std::move(db)), limits_(limits)
{
    thread_ = std::thread([this] { run(); });
}

Worker::~Worker()
{
    {
        std::lock_guard lock(mutex_);
        finishing_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable())
        thread_.join();
}

bool Worker::request(Job job) { return push(std::move(job), false); }

bool Worker::essential(Job job) { return push(std::move(job), true); }

bool Worker::push(Job job, bool essential)
{
    {
        std::lock_guard lock(mutex_);
        if (finishing_ || (!essential && queuedRequests_ >= limits_.maxQueued))
            return false;
        // A result goes ahead of the requests waiting: its report is held
        // from the lounge until it is stored, and a flood of registrations
        // must not hold it. Results keep their own order.
        auto at = queue_.end();
        if (essential) {
            at = queue_.begin();
            while (at != queue_.end() && at->essential)
                ++at;
        }
        queue_.insert(at, Item{std::move(job), essential});
        if (!essential)
            ++queuedRequests_;
    }
    wake_.notify_one();
    return true;
}

void Worker::finish(std::function<void()> done)
{
    {
        std::lock_guard lock(mutex_);
        if (finishing_)
            return;
        finishing_ = true;
        done_ = std::move(done);
    }
    wake_.notify_one();
}

void Worker::run()
{
    Queries queries(db_, limits_.cost, limits_.startRating, limits_.maxBoards, limits_.maxBoardsPerPlayer,
                    limits_.newPlayers, limits_.sightings);
    for (;;) {
        Item item;
        bool finishing;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return finishing_ || !queue_.empty(); });
            if (queue_.empty())
                break;
            item = std::move(queue_.front());
            queue_.pop_front();
            if (!item.essential)
                --queuedRequests_;
            finishing = finishing_;
        }
        if (finishing && !item.essential)
            continue;
        try {
            item.job(queries);
        } catch (const std::exception &e) {
            // Jobs answer their own failures; this is a job that did not.
            spdlog::error("store: a job failed: {}", e.what());
        }
    }
    try {
        // Without waiting for a reader (a backup, say): whatever it keeps in
        // the journal stays there, committed, for the next start.
        if (!db_.checkpoint(false))
            spdlog::info("store: a reader holds the database; its journal is left for the next start");
    } catch (const std::exception &e) {
        spdlog::warn("store: {}", e.what());
    }
    std::function<void()> done;
    {
        std::lock_guard lock(mutex_);
        done = std::move(done_);
    }
    if (done)
        done();
}

} // namespace qvl::store
