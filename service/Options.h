#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Status.h"

namespace service {

struct ListenAddress {
    std::string address = "127.0.0.1";
    std::uint16_t port = 0;
};

struct ServerOptions {
    ListenAddress listen;
    // Both empty: the built-in directory answers.
    std::vector<std::string> registryFiles;
    // The files of this folder's set in use, read again whenever its `current` link changes.
    std::string registryDir;
    std::uint64_t maxBody = std::uint64_t{64} << 20;
    std::size_t maxConnections = 4096;
    std::chrono::seconds timeout{10};
    // After SIGTERM: how long the requests in flight may take before their connections close.
    std::chrono::seconds stopTimeout{10};
    // Whether a reload may leave fewer than half of the rows answering before it.
    bool acceptShrink = false;
    // 0: one per core.
    unsigned threads = 0;
    // Empty: no CORS headers.
    std::string allowOrigin;
    // The page for browsers at "/".
    bool page = true;
};

// "[ADDRESS:]PORT": an IPv4 address, or an IPv6 one in brackets; 127.0.0.1 when left out.
Result<ListenAddress> readListenAddress(std::string_view text);

// A count of bytes, with an optional K, M or G suffix (powers of 1024), at least 1.
Result<std::uint64_t> readByteSize(std::string_view text);

// A whole number from `min` up to `max`.
Result<std::uint64_t> readCount(std::string_view text, std::uint64_t min,
                                std::uint64_t max = UINT64_MAX);

}  // namespace service
