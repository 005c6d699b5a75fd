#include "BuiltinLists.h"

#include <cstddef>
#include <memory>
#include <span>

#include <zlib.h>

#include "Directory.h"

namespace directory {
namespace {

#include "BuiltinListsPacked.inc"

struct Packed {
    std::span<const unsigned char> bytes;
    std::size_t size = 0;
};

Packed packed(int position) {
    if (position == kRangeList) {
        return {kRangesPacked, kRangesSize};
    }
    if (position == kLinkList) {
        return {kLinksPacked, kLinksSize};
    }
    return {};
}

// The list's bytes, or none if it cannot be unpacked (which only a broken build could cause).
std::shared_ptr<char[]> unpack(const Packed& list) {
    if (list.bytes.empty()) {
        return nullptr;
    }
    auto text = std::make_shared_for_overwrite<char[]>(list.size);
    z_stream stream{};
    // Gzip's wrapper, so that its check sum and length are verified too.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) {
        return nullptr;
    }
    stream.next_in = const_cast<unsigned char*>(list.bytes.data());
    stream.avail_in = static_cast<uInt>(list.bytes.size());
    stream.next_out = reinterpret_cast<unsigned char*>(text.get());
    stream.avail_out = static_cast<uInt>(list.size);
    const int result = inflate(&stream, Z_FINISH);
    const bool whole = result == Z_STREAM_END && stream.total_out == list.size;
    inflateEnd(&stream);
    return whole ? text : nullptr;
}

}  // namespace

std::string builtinListText(int position) {
    const Packed list = packed(position);
    const auto text = unpack(list);
    return text ? std::string(text.get(), list.size) : std::string();
}

std::size_t builtinListPackedSize(int position) {
    return packed(position).bytes.size();
}

StringList builtinLists() {
    StringList list;
    // The lines point into the unpacked text, which the list keeps: no copy of it.
    for (const int position : {kRangeList, kLinkList}) {
        const Packed packedList = packed(position);
        const std::shared_ptr<const char[]> text = unpack(packedList);
        const std::string_view view =
            text ? std::string_view(text.get(), packedList.size) : std::string_view();
        list.add(position, view, text);
    }
    return list;
}

}  // namespace directory
