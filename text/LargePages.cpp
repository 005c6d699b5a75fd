#include "LargePages.h"

#include <sys/mman.h>

#include <cstdint>

namespace text {
namespace {

// The whole pages, `page` bytes each, that lie in [data, data + size), as [first, last).
struct Stretch {
    std::uintptr_t first;
    std::uintptr_t last;
};

Stretch wholePages(const void* data, std::size_t size, std::uintptr_t page) {
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    return {(begin + page - 1) & ~(page - 1), (begin + size) & ~(page - 1)};
}

}  // namespace

void adviseLargePages([[maybe_unused]] const void* data, [[maybe_unused]] std::size_t size) {
#ifdef MADV_HUGEPAGE
    const Stretch large = wholePages(data, size, std::uintptr_t{2} << 20);
    if (large.first < large.last) {
        // Declined or not, the memory holds the same: nothing to do on failure.
        static_cast<void>(::madvise(reinterpret_cast<void*>(large.first), large.last - large.first,
                                    MADV_HUGEPAGE));
    }
#endif
}

void placePagesNow([[maybe_unused]] const void* data, [[maybe_unused]] std::size_t size) {
#ifdef MADV_POPULATE_WRITE
    const Stretch pages = wholePages(data, size, 4096);
    if (pages.first < pages.last) {
        // Older kernels refuse it: the pages then come as they are written, as before.
        static_cast<void>(::madvise(reinterpret_cast<void*>(pages.first), pages.last - pages.first,
                                    MADV_POPULATE_WRITE));
    }
#endif
}

namespace {

constexpr std::size_t kLargePage = std::size_t{2} << 20;

}  // namespace

void* takeLargePages(std::size_t& size) {
    size = (size + kLargePage - 1) & ~(kLargePage - 1);
    // A large page more than needed, so that a stretch of whole ones lies within; the rest is
    // given back at once.
    void* mapped = ::mmap(nullptr, size + kLargePage, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) {
        return nullptr;
    }
    const auto begin = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t first = (begin + kLargePage - 1) & ~(kLargePage - 1);
    if (first > begin) {
        ::munmap(mapped, first - begin);
    }
    if (const std::uintptr_t end = begin + size + kLargePage; end > first + size) {
        ::munmap(reinterpret_cast<void*>(first + size), end - first - size);
    }
    adviseLargePages(reinterpret_cast<void*>(first), size);
    return reinterpret_cast<void*>(first);
}

void giveBackLargePages(void* data, std::size_t size) {
    size = (size + kLargePage - 1) & ~(kLargePage - 1);
    ::munmap(data, size);
}

}  // namespace text
