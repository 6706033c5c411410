#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace tarnwick {

// Values handed from one thread to another in order, at most `capacity`
// waiting. Values taken are kept as spares and handed back to the giver, so
// buffers inside them are used again rather than allocated per value.
template <class T>
class Handover {
public:
    explicit Handover(std::size_t capacity) : capacity_(capacity) {}

    // Giver: waits for room, then takes `value` and leaves a spare (or an
    // empty value) in its place. False when the taker has stopped.
    bool give(T& value) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return waiting_.size() < capacity_ || stopped_; });
        if (stopped_) return false;
        waiting_.push_back(std::move(value));
        if (spares_.empty()) {
            value = T();
        } else {
            value = std::move(spares_.back());
            spares_.pop_back();
        }
        changed_.notify_all();
        return true;
    }
    // Giver: gives no more; the taker gets every value given before, then
    // the end (or this failure rethrown).
    void close(std::exception_ptr failure = nullptr) {
        std::lock_guard lock(mutex_);
        closed_ = true;
        failure_ = std::move(failure);
        changed_.notify_all();
    }
    // Taker: the next value in `value` (whose old contents become a spare);
    // false at the end, or the giver's failure rethrown.
    bool take(T& value) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return !waiting_.empty() || closed_; });
        if (waiting_.empty()) {
            if (failure_) std::rethrow_exception(failure_);
            return false;
        }
        spares_.push_back(std::move(value));
        value = std::move(waiting_.front());
        waiting_.pop_front();
        changed_.notify_all();
        return true;
    }
    // Taker: takes nothing more; a giver waiting for room returns false.
    void stop() {
        std::lock_guard lock(mutex_);
        stopped_ = true;
        changed_.notify_all();
    }

private:
    const std::size_t capacity_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<T> waiting_;
    std::vector<T> spares_;
    bool stopped_ = false;
    bool closed_ = false;
    std::exception_ptr failure_;
};

// Blocks 0 .. count-1 in order, with a second thread helping. Every
// `stride`-th block (0, stride, 2 stride, ...) is done by `here(k)` on this
// thread; each other block is prepared by `prepare(k, T&)` on the second
// thread, at most stride - 1 blocks ahead, and finished by `use(k, T&)` on
// this thread in its turn. So `here` and `use` run on this thread in the
// order of the blocks, as they would without the second thread. A failure
// on either thread stops both and is rethrown here.
template <class T, class Here, class Prepare, class Use>
void runBlocksInOrder(std::size_t count, std::size_t stride, Here&& here, Prepare&& prepare, Use&& use) {
    stride = std::max<std::size_t>(stride, 1);  // 1: every block here
    const auto isHere = [stride](std::size_t k) { return k % stride == 0; };
    if (count <= 1 || stride == 1) {
        // No block for a second thread: none is started.
        for (std::size_t k = 0; k < count; ++k) here(k);
        return;
    }
    Handover<T> handover(stride - 1);
    std::thread second([&] {
        try {
            T value;
            for (std::size_t k = 0; k < count; ++k) {
                if (isHere(k)) continue;
                prepare(k, value);
                if (!handover.give(value)) return;
            }
            handover.close();
        } catch (...) {
            handover.close(std::current_exception());
        }
    });
    // Whatever happens here, the second thread is stopped and joined.
    struct Joiner {
        Handover<T>& handover;
        std::thread& thread;
        ~Joiner() {
            handover.stop();
            thread.join();
        }
    } joiner{handover, second};
    T value;
    for (std::size_t k = 0; k < count; ++k) {
        if (isHere(k)) {
            here(k);
        } else {
            handover.take(value);
            use(k, value);
        }
    }
}

}  // namespace tarnwick
