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

}  // namespace text
