#include "table_json.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <string>
#include <thread>

namespace tarnwick::cli {

namespace {

// The depth of the rows array: inside the document's object.
constexpr std::size_t kRowsLevels = 2;

void rowRangeJson(JsonWriter& json, const ParsedTable& table, std::size_t first, std::size_t end) {
    for (std::size_t r = first; r < end; ++r) {
        json.beginObject();
        json.key("rowNumber");
        json.value(ParsedTable::rowNumber(r));
        json.key("values");
        json.beginArray();
        table.cells.forEachCell(r, [&json](std::string_view text) { json.value(text); });
        json.endArray();
        json.endObject();
    }
}

// Block k of the rows after the first, formatted into `text` as the writer
// of the whole document would write it there.
void formatBlock(const ParsedTable& table, std::size_t blockRows, std::size_t k, std::string& text) {
    const std::size_t first = 1 + k * blockRows;
    text.clear();
    JsonWriter part(text, kRowsLevels);
    rowRangeJson(part, table, first, std::min(table.rowCount(), first + blockRows));
}

// Hands blocks from the second thread to this one, one at a time.
class Handover {
public:
    // The second thread: waits until the last block was taken; false when
    // this thread stopped waiting for blocks.
    bool give(std::string& block) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return !full_ || stopped_; });
        if (stopped_) return false;
        slot_.swap(block);
        full_ = true;
        changed_.notify_all();
        return true;
    }
    void fail(std::exception_ptr failure) {
        std::lock_guard lock(mutex_);
        failure_ = failure;
        changed_.notify_all();
    }
    // This thread: the next block, or the second thread's failure rethrown.
    void take(std::string& block) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return full_ || failure_; });
        if (!full_) std::rethrow_exception(failure_);
        block.swap(slot_);
        full_ = false;
        changed_.notify_all();
    }
    void stop() {
        std::lock_guard lock(mutex_);
        stopped_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string slot_;
    bool full_ = false;
    bool stopped_ = false;
    std::exception_ptr failure_;
};

}  // namespace

void rowsJson(JsonWriter& json, const ParsedTable& table, std::size_t blockRows) {
    const std::size_t rows = table.rowCount();
    if (rows == 0) return;
    // The first row is written here in any case: it is the one entry with
    // no comma before it, and after it the array has an entry, as the
    // blocks' writers take it to have.
    rowRangeJson(json, table, 0, 1);
    if (blockRows == 0 || rows - 1 <= 2 * blockRows) {
        rowRangeJson(json, table, 1, rows);
        return;
    }
    const std::size_t blocks = (rows - 1 + blockRows - 1) / blockRows;
    Handover handover;
    // The second thread formats the odd blocks; this one writes the even
    // ones itself and the odd ones as they come, in order.
    std::thread second([&] {
        try {
            std::string block;
            for (std::size_t k = 1; k < blocks; k += 2) {
                formatBlock(table, blockRows, k, block);
                if (!handover.give(block)) return;
            }
        } catch (...) {
            handover.fail(std::current_exception());
        }
    });
    // Whatever happens here, the second thread is stopped and joined.
    struct Joiner {
        Handover& handover;
        std::thread& thread;
        ~Joiner() {
            handover.stop();
            thread.join();
        }
    } joiner{handover, second};
    std::string theirs;
    for (std::size_t k = 0; k < blocks; k += 2) {
        const std::size_t first = 1 + k * blockRows;
        rowRangeJson(json, table, first, std::min(rows, first + blockRows));
        if (k + 1 < blocks) {
            handover.take(theirs);
            json.raw(theirs);
        }
    }
}

}  // namespace tarnwick::cli
