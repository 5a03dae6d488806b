#pragma once
// The store's own thread. The relay thread hands it jobs through a queue and
// never waits; a job hands its answer back by posting to the relay's
// io_context. Jobs run one at a time, in order, so the database has one user.

#include "store/database.h"
#include "store/queries.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace qvl::store {

class Worker {
public:
    using Job = std::function<void(Queries &)>;

    struct Limits {
        std::size_t maxQueued = 64; // requests waiting; results are never turned away
        PasswordCost cost = PasswordCost::interactive();
        int startRating = 1500;
        std::size_t maxBoards = 200; // as many as a client keeps
        std::size_t maxBoardsPerPlayer = 20;
        NewPlayerBound newPlayers;
        SightingBound sightings;
    };

    Worker(Database db, Limits limits);
    // Finishes what is queued (see finish) and joins the thread.
    ~Worker();
    Worker(const Worker &) = delete;
    Worker &operator=(const Worker &) = delete;

    // A request's job: refused (false) when the queue is full or the worker
    // is finishing, so a flood of requests cannot pile up behind the disk.
    bool request(Job job);
    // A job that must run (a counted result): always queued until finish,
    // ahead of the requests waiting.
    bool essential(Job job);
    // No more jobs are taken. Queued essential jobs still run, queued
    // requests are dropped (their connections are gone), the WAL is written
    // back, and then done runs on the store thread.
    void finish(std::function<void()> done);

private:
    struct Item {
        Job job;
        bool essential;
    };
    void run();
    bool push(Job job, bool essential);

    Database db_;
    Limits limits_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Item> queue_;
    std::size_t queuedRequests_ = 0;
    bool finishing_ = false;
    std::function<void()> done_;
    std::thread thread_;
};

} // namespace qvl::store
