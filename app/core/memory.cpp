/*
 * Takes large blocks of memory from the system and asks for huge pages behind them. A region from
 * mapRegion can be discarded and refilled repeatedly until unmapRegion, called with the same base
 * and size, ends it. The huge-page advice is a hint: its result is ignored, and the memory works
 * the same without it.
 */
#include "core/memory.h"

#include <cstdint>

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <sys/mman.h>
#endif

namespace tarnwick {

void adviseHugePages(const void* data, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t kHuge = std::uintptr_t{2} << 20;
    if (data == nullptr || bytes < 2 * kHuge) return;
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    // Rounds the start up and the end down to 2 MiB, since madvise needs an aligned start and the
    // edge pages may hold other data. A buffer from 1 MiB to 7 MiB is advised from 2 to 6 MiB.
    const std::uintptr_t first = (begin + kHuge - 1) & ~(kHuge - 1);
    const std::uintptr_t last = (begin + bytes) & ~(kHuge - 1);
    if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

void* mapRegion(std::size_t bytes) {
#if defined(_WIN32)
    return VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
#else
    void* base = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED) return nullptr;
#if defined(MADV_HUGEPAGE)
    madvise(base, bytes, MADV_HUGEPAGE);
#endif
    return base;
#endif
}

void unmapRegion(void* base, std::size_t bytes) {
    if (base == nullptr) return;
#if defined(_WIN32)
    (void)bytes;
    // MEM_RELEASE demands a size of 0 and frees the whole reservation.
    VirtualFree(base, 0, MEM_RELEASE);
#else
    munmap(base, bytes);
#endif
}

void discardRegion(void* base, std::size_t bytes) {
    if (base == nullptr || bytes == 0) return;
#if defined(_WIN32)
    // Committed pages stay committed, but the system may drop their contents
    // instead of writing them to the page file.
    VirtualAlloc(base, bytes, MEM_RESET, PAGE_READWRITE);
#else
    madvise(base, bytes, MADV_DONTNEED);
#endif
}

std::string largeCopy(std::string_view text) {
    std::string copy;
    copy.reserve(text.size());
    // Advised while the buffer is still unwritten, so that the copy's own page faults can be
    // served with huge pages.
    adviseHugePages(copy.data(), copy.capacity());
    copy.assign(text);
    return copy;
}

}  // namespace tarnwick
