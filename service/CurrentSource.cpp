/*
 * Hands a reloaded source to the threads: replace swaps the pointer and moves the generation on,
 * and Readers compares generations before giving out a source or an answerer.
 */
#include "CurrentSource.h"

#include <utility>

namespace service {

std::shared_ptr<const Source> CurrentSource::get() const {
    const std::lock_guard lock(m_lock);
    return m_source;
}

void CurrentSource::replace(std::shared_ptr<const Source> source) {
    {
        // The swap leaves the old source in the parameter, so it is let go after the lock is
        // released.
        const std::lock_guard lock(m_lock);
        m_source.swap(source);
    }
    m_generation.fetch_add(1, std::memory_order_release);
}

const std::shared_ptr<const Source>& Readers::source() {
    // Read before the pointer: a reload in between then costs one more renewal, not a missed one.
    const std::uint64_t generation = m_current.generation();
    if (m_generation != generation) {
        // The readers go first: they read the source they were made for.
        m_answerers = {};
        m_source = m_current.get();
        m_generation = generation;
    }
    return m_source;
}

Answerer& Readers::answerer(Format format) {
    const std::shared_ptr<const Source>& current = source();
    std::unique_ptr<Answerer>& reader = m_answerers[static_cast<std::size_t>(format)];
    if (!reader) {
        reader = current->answers().answerer(format);
    }
    return *reader;
}

}  // namespace service
