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

}  // namespace text
