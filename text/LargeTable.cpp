#include "LargeTable.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace text {
namespace {

constexpr std::size_t kLargePage = std::size_t{2} << 20;

// Whole large pages of their own, aligned to one, advised to be backed by large pages; null
// where the system refuses the memory.
std::byte* mapLargePages(std::size_t size) {
    // A large page more than needed, so that a stretch of aligned ones lies within; the rest is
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
#ifdef MADV_HUGEPAGE
    // Declined or not, the memory holds the same: nothing to do on failure.
    static_cast<void>(::madvise(reinterpret_cast<void*>(first), size, MADV_HUGEPAGE));
#endif
    return reinterpret_cast<std::byte*>(first);
}

}  // namespace

LargeBlock::LargeBlock(std::size_t bytes) {
    if (bytes >= kLargeTable) {
        m_size = (bytes + kLargePage - 1) & ~(kLargePage - 1);
        m_data = mapLargePages(m_size);
        if (m_data == nullptr) {
            throw std::bad_alloc();  // refused only when memory is out, as new would be
        }
        m_mapped = true;
    } else if (bytes > 0) {
        m_data = static_cast<std::byte*>(::operator new(bytes));
        m_size = bytes;
    }
}

LargeBlock::~LargeBlock() {
    if (m_mapped) {
        ::munmap(m_data, m_size);
    } else {
        ::operator delete(m_data);
    }
}

}  // namespace text
