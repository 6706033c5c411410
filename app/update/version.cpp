/*
 * Compares version numbers, builds the download addresses and runs the one-time check per product.
 * A check records its caller in the product's entry, fetches the version file on the first request
 * and passes the outcome to finish(), which stores it and answers everyone waiting. Once an entry
 * is finished, later callers are answered at once from the stored result. A failed request, a
 * status other than 200 and a version that is not newer all end as an empty result.
 */
#include "update/version.h"

#include <array>
#include <charconv>
#include <cstdint>

#include "core/text.h"

namespace tarnwick {

namespace {

// A part that is not wholly an integer ("2-beta", "", "x") counts as 0.
std::int64_t partValue(std::string_view part) {
    std::int64_t value = 0;
    const char* first = part.data();
    const char* last = first + part.size();
    const auto [end, error] = std::from_chars(first, last, value);
    // A number too large for 64 bits is an error as well and gives 0.
    if (error != std::errc() || end != last) return 0;
    return value;
}

std::array<std::int64_t, 3> firstThreeParts(std::string_view version) {
    std::array<std::int64_t, 3> parts{};
    std::size_t index = 0;
    std::size_t start = 0;
    while (index < 3) {
        const std::size_t cut = version.find_first_of(".+", start);
        parts[index++] = partValue(version.substr(start, cut == std::string_view::npos ? cut : cut - start));
        if (cut == std::string_view::npos) break;
        start = cut + 1;
    }
    return parts;
}

}  // namespace

std::optional<std::string> installerSuffix() {
#ifdef _WIN32
    return std::string("-setup.exe");
#else
    return std::nullopt;
#endif
}

bool isNewer(std::string_view published, std::string_view running) {
    const auto a = firstThreeParts(published);
    const auto b = firstThreeParts(running);
    for (std::size_t i = 0; i < 3; ++i) {
        // The first differing part decides, as a number: "1.10.0" is newer than "1.9.3" because 10
        // > 9.
        if (a[i] != b[i]) return a[i] > b[i];
    }
    return false;
}

std::string versionFileUrl(std::string_view base, std::string_view product) {
    return std::string(base) + std::string(product) + ".version";
}

std::string installerUrl(std::string_view base, std::string_view product, std::string_view suffix) {
    return std::string(base) + std::string(product) + std::string(suffix);
}

UpdateChecker::UpdateChecker(Fetch fetch, std::string downloadBaseUrl, std::optional<std::string> suffix)
    : fetch_(std::move(fetch)), baseUrl_(std::move(downloadBaseUrl)), suffix_(std::move(suffix)) {}

void UpdateChecker::checkForUpdate(const std::string& product, std::function<void(const Result&)> done) {
    const auto [it, first] = entries_.try_emplace(product);
    Entry& entry = it->second;
    if (entry.finished) {
        done(entry.result);
        return;
    }
    // Queued before the fetch, since the fetch may answer before it returns and finish() must find
    // this caller.
    entry.waiting.push_back(std::move(done));
    if (!first) return;  // already asked; this caller waits for the same answer
    if (!suffix_) {
        finish(product, std::nullopt);
        return;
    }
    fetch_(versionFileUrl(baseUrl_, product), [this, alive = std::weak_ptr<bool>(alive_), product](
                                                      std::optional<Response> response) {
        // The weak pointer expires with the checker, so it must be tested before anything touches
        // this.
        if (alive.expired()) return;
        Result result;
        if (response && response->status == 200) {
            const std::string published(trimView(response->body));
            if (isNewer(published)) result = published;
        }
        finish(product, std::move(result));
    });
}

void UpdateChecker::finish(const std::string& product, Result result) {
    Entry& entry = entries_[product];
    if (entry.finished) return;  // a late second answer changes nothing
    entry.finished = true;
    entry.result = std::move(result);
    // The list is moved out before the calls because a callback may ask again; it then sees a
    // finished entry and is answered directly, without changing the list being walked.
    auto waiting = std::move(entry.waiting);
    entry.waiting.clear();
    for (auto& w : waiting) w(entry.result);
}

}  // namespace tarnwick
