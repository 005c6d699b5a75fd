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

// What is read from a connection ahead of the parser. A chunk's size line, extensions and
// all, and the trailer fields after the last chunk must come into it whole, so it bounds them
// as kHeaderLimit bounds the header; the body is read in pieces of it.
inline constexpr std::size_t kReadAhead = kHeaderLimit;
inline constexpr std::size_t kBodyPiece = kReadAhead;

// Answers are sent in blocks of about this size, or sooner when the body comes slowly.
inline constexpr std::size_t kAnswerBlock = 256 * 1024;

// One line of a POST's body: far beyond any text worth looking up, and it bounds what a
// request holds while its line is still open.
inline constexpr std::size_t kBodyLineLimit = 1 << 20;

// What a closing connection may still send us, and for how long, before it is cut.
inline constexpr std::size_t kDrainLimit = 1 << 20;
inline constexpr std::chrono::seconds kDrainTime{2};

}  // namespace service
