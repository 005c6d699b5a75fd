#pragma once

#include <cstddef>

namespace text {

// Asks for the whole 2 MiB stretches of a buffer not yet written to be backed by large pages,
// which the kernel gives only when asked. Filling tens of megabytes then takes tens of page
// faults, not thousands; on a virtual machine those faults are most of the time a load takes.
// A hint only: where it is declined, nothing changes.
void adviseLargePages(const void* data, std::size_t size);

// Places the pages of a buffer that is about to be filled all at once, in one call, rather
// than a fault at a time as it is written: after adviseLargePages, so that they come large.
// Only for buffers that will be filled, or nearly: every page is taken now. Also a hint.
void placePagesNow(const void* data, std::size_t size);

// Memory for a table of at least kLargeTable bytes, on large pages from end to end: `size` is
// raised to whole large pages. Null where the system refuses.
void* takeLargePages(std::size_t& size);
// Gives back what takeLargePages gave, with the size it said.
void giveBackLargePages(void* data, std::size_t size);

// From this size on a table takes large pages of its own: below it, rounding up to a whole
// large page would take more memory than the faults it saves are worth.
inline constexpr std::size_t kLargeTable = std::size_t{256} << 10;

}  // namespace text
