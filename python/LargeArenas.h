#pragma once

#include <Python.h>

#include <cstddef>

// While one lives, the interpreter's new object arenas are cut from one stretch on large pages
// instead of each mapped apart: a call that makes a million objects, a str or an answer a
// text, then faults a page every 2 MiB instead of every 4 KiB, which on a virtual machine is
// much of what the call costs. The arenas stay the interpreter's: it frees them as it frees
// its own, unmapping each, and the part of the stretch not cut is unmapped at the end. Made
// and ended with the interpreter lock held; one at a time, however many calls run at once.
class LargeArenas {
  public:
    // Room for about `bytes` of objects.
    explicit LargeArenas(std::size_t bytes);
    ~LargeArenas();
    LargeArenas(const LargeArenas&) = delete;
    LargeArenas& operator=(const LargeArenas&) = delete;

  private:
    static void* take(void* self, std::size_t size);
    static void giveBack(void* self, void* arena, std::size_t size);

    PyObjectArenaAllocator m_before{};
    char* m_next = nullptr;
    char* m_end = nullptr;
    bool m_active = false;
};
