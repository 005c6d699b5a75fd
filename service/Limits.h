#pragma once

#include <chrono>
#include <cstddef>
#include <string_view>

namespace service {

// The service's fixed limits, one place for each, so that a refusal that names one (the
// request line's 8 KiB, say) changes with it. The limits a user sets are in ServerOptions.

// As common servers draw them: a long URL is refused as such, long header sections apart.
inline constexpr std::size_t kRequestLineLimit = 8 * 1024;
inline constexpr std::size_t kHeaderLimit = 16 * 1024;
// What a request line holds besides its method and target: two spaces and "HTTP/1.1". The
// line break is not counted.
inline constexpr std::size_t kRequestLineFixedParts = 2 + std::string_view("HTTP/1.1").size();

// Answers are sent in blocks of about this size; the body is read in pieces of it.
inline constexpr std::size_t kAnswerBlock = 256 * 1024;
inline constexpr std::size_t kBodyPiece = 256 * 1024;

// What a closing connection may still send us, and for how long, before it is cut.
inline constexpr std::size_t kDrainLimit = 1 << 20;
inline constexpr std::chrono::seconds kDrainTime{2};

}  // namespace service
