#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "Answers.h"
#include "Source.h"

namespace service {

// The source the service answers from now. A reload replaces it whole and moves the generation
// on; a thread keeps its own copy of the pointer and takes the lock only when it sees a new
// generation, since taking the pointer anew for every request would have the threads contend
// for its count of owners.
class CurrentSource {
  public:
    explicit CurrentSource(std::shared_ptr<const Source> source) : m_source(std::move(source)) {}

    std::shared_ptr<const Source> get() const;
    // The old source lives on in the requests that still use it.
    void replace(std::shared_ptr<const Source> source);
    std::uint64_t generation() const { return m_generation.load(std::memory_order_acquire); }

  private:
    // Taken only when a thread sees that the generation has moved on: rarely, so a plain lock.
    mutable std::mutex m_lock;
    std::shared_ptr<const Source> m_source;
    std::atomic<std::uint64_t> m_generation{1};
};

// One thread's readers of the current source: its copy of the source, and an answerer for each
// format, made when first asked for. Each answer is made whole within one handler, so the
// thread's connections take turns with them.
class Readers {
  public:
    explicit Readers(const CurrentSource& current) : m_current(current) {}

    // The current source, renewed when a reload has replaced it.
    const std::shared_ptr<const Source>& source();
    // The thread's reader of source() in `format`.
    Answerer& answerer(Format format);

  private:
    const CurrentSource& m_current;
    std::shared_ptr<const Source> m_source;
    std::uint64_t m_generation = 0;
    std::array<std::unique_ptr<Answerer>, 3> m_answerers;
};

}  // namespace service
