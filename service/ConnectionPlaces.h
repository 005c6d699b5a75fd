#pragma once

#include <atomic>
#include <cstddef>
#include <utility>

namespace service {

// The places for connections the server lets in at once (--max-connections). A connection
// holds its place until it ends, so the count is always that of the connections open, on
// whichever thread they end.
class ConnectionPlaces {
  public:
    // One place, given back when it is destroyed; an empty one holds none.
    class Place {
      public:
        Place() = default;
        explicit Place(std::atomic<std::size_t>& open) : m_open(&open) {}
        Place(Place&& other) noexcept : m_open(std::exchange(other.m_open, nullptr)) {}
        Place& operator=(Place&&) = delete;
        ~Place() {
            if (m_open != nullptr) {
                m_open->fetch_sub(1, std::memory_order_relaxed);
            }
        }

        explicit operator bool() const { return m_open != nullptr; }

      private:
        std::atomic<std::size_t>* m_open = nullptr;
    };

    explicit ConnectionPlaces(std::size_t limit) : m_limit(limit) {}

    // A place, or an empty one when all are held. One thread alone takes places, so the count
    // it reads is the count it adds to.
    Place take() {
        if (m_open.load(std::memory_order_relaxed) >= m_limit) {
            return {};
        }
        const std::size_t open = m_open.fetch_add(1, std::memory_order_relaxed) + 1;
        if (open > m_highest.load(std::memory_order_relaxed)) {
            m_highest.store(open, std::memory_order_relaxed);
        }
        return Place(m_open);
    }

    // How many fewer connections are open now than at the most since the last call.
    std::size_t fallSinceHighest() {
        const std::size_t open = m_open.load(std::memory_order_relaxed);
        const std::size_t highest = m_highest.exchange(open, std::memory_order_relaxed);
        return highest > open ? highest - open : 0;
    }

  private:
    const std::size_t m_limit;
    std::atomic<std::size_t> m_open{0};
    std::atomic<std::size_t> m_highest{0};
};

}  // namespace service
