#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace tarnwick {

// Runs work away from the UI thread and hands completion back to it.
class JobRunner {
public:
    using Task = std::function<void()>;
    virtual ~JobRunner() = default;
    // `work` runs on a worker; `done` then runs on the UI thread.
    virtual void start(Task work, Task done) = 0;
};

// One short-lived thread per job. `post` must queue a task onto the UI thread
// (for example QMetaObject::invokeMethod with a queued connection).
class ThreadJobRunner final : public JobRunner {
public:
    explicit ThreadJobRunner(std::function<void(Task)> post);
    ~ThreadJobRunner() override;  // waits for jobs still running
    void start(Task work, Task done) override;

private:
    std::function<void(Task)> post_;
    std::mutex mutex_;
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> finished;
    };
    std::vector<Worker> workers_;
};

}  // namespace tarnwick
