/*
 * Runs each job on its own thread, posts the completion, and joins the thread at a later start or
 * in the destructor.
 */
#include "core/job_runner.h"

namespace tarnwick {

ThreadJobRunner::ThreadJobRunner(std::function<void(Task)> post) : post_(std::move(post)) {}

ThreadJobRunner::~ThreadJobRunner() {
    std::vector<Worker> workers;
    {
        std::lock_guard lock(mutex_);
        // Taken out under the lock and joined after it, so mutex_ is not held during the wait.
        workers.swap(workers_);
    }
    for (auto& w : workers) w.thread.join();
}

void ThreadJobRunner::start(Task work, Task done) {
    std::lock_guard lock(mutex_);
    // Join the threads whose jobs have ended, so the list never grows.
    std::erase_if(workers_, [](Worker& w) {
        if (!w.finished->load()) return false;
        w.thread.join();
        return true;
    });
    auto finished = std::make_shared<std::atomic<bool>>(false);
    std::thread thread([work = std::move(work), done = std::move(done), post = post_, finished]() mutable {
        work();
        post(std::move(done));
        // Set last, so that start() joins only threads with nothing left to do.
        finished->store(true);
    });
    workers_.push_back(Worker{std::move(thread), std::move(finished)});
}

}  // namespace tarnwick
