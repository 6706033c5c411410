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

// Private read-write address space for an allocator's arenas, taken from the
// system directly (mmap, or VirtualAlloc on Windows) and advised for huge
// pages where the system has them. nullptr when the system refuses.
void* mapRegion(std::size_t bytes);
// Returns a whole region taken by mapRegion.
void unmapRegion(void* base, std::size_t bytes);
// Gives a region's memory back to the system but keeps the address range for
// reuse; the contents are undefined afterwards.
void discardRegion(void* base, std::size_t bytes);

// Asks for the cache line at `p` ahead of its use, where the compiler can
// (GCC and Clang, MinGW included); elsewhere it does nothing.
inline void prefetch(const void* p) {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(p);
#else
    (void)p;
#endif
}

// A copy of `text` in a buffer advised as above.
std::string largeCopy(std::string_view text);

template <typename T>
void reserveLarge(std::vector<T>& v, std::size_t count) {
    v.reserve(count);
    adviseHugePages(v.data(), v.capacity() * sizeof(T));
}

}  // namespace tarnwick
