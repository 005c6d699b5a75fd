#include "LargeArenas.h"

#include <sys/mman.h>

#include "LargePages.h"

namespace {

// Whether a LargeArenas is in place: another call's, made while this one let the lock go,
// must not stack on it, for they may end in either order.
bool inPlace = false;

}  // namespace

LargeArenas::LargeArenas(std::size_t bytes) {
    if (inPlace || bytes < text::kLargeTable) {
        return;
    }
    std::size_t size = bytes;
    void* stretch = text::takeLargePages(size);
    if (stretch == nullptr) {
        return;
    }
    m_next = static_cast<char*>(stretch);
    m_end = m_next + size;
    PyObject_GetArenaAllocator(&m_before);
    PyObjectArenaAllocator mine{this, &LargeArenas::take, &LargeArenas::giveBack};
    PyObject_SetArenaAllocator(&mine);
    inPlace = true;
    m_active = true;
}

LargeArenas::~LargeArenas() {
    if (!m_active) {
        return;
    }
    PyObject_SetArenaAllocator(&m_before);
    inPlace = false;
    if (m_next < m_end) {
        ::munmap(m_next, static_cast<std::size_t>(m_end - m_next));
    }
}

void* LargeArenas::take(void* self, std::size_t size) {
    auto* arenas = static_cast<LargeArenas*>(self);
    // Arenas are whole pages; anything else, or more than is left, comes as before.
    if (size % 4096 == 0 && size <= static_cast<std::size_t>(arenas->m_end - arenas->m_next)) {
        void* arena = arenas->m_next;
        arenas->m_next += size;
        return arena;
    }
    return arenas->m_before.alloc(arenas->m_before.ctx, size);
}

void LargeArenas::giveBack(void* self, void* arena, std::size_t size) {
    // The interpreter's own way, which unmaps: an arena cut from the stretch is a mapping of
    // its own size as much as one mapped apart.
    auto* arenas = static_cast<LargeArenas*>(self);
    arenas->m_before.free(arenas->m_before.ctx, arena, size);
}
