#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

// Asks the kernel for huge pages behind a large buffer that is about to be
// filled. A 20 MB list otherwise takes some 10,000 page faults per buffer,
// which cost more than reading the list. Only the 2 MiB-aligned middle of
// the range is advised; elsewhere, or where the kernel says no, nothing
// changes.
void adviseHugePages(const void* data, std::size_t bytes);

// A copy of `text` in a buffer advised as above.
std::string largeCopy(std::string_view text);

template <typename T>
void reserveLarge(std::vector<T>& v, std::size_t count) {
    v.reserve(count);
    adviseHugePages(v.data(), v.capacity() * sizeof(T));
}

}  // namespace tarnwick
