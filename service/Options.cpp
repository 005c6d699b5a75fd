/*
 * Reads counts, byte sizes and listen addresses from text, giving an error Status instead of a
 * value when the text does not fit. The digits end up in readCount, to which the other two pass
 * their own range once the suffix or the address is cut off.
 */
#include "Options.h"

#include <charconv>

namespace service {

Result<std::uint64_t> readCount(std::string_view text, std::uint64_t min, std::uint64_t max) {
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars takes no sign or leading space for an unsigned value, and stops at the first
    // other character, so "-1" and "12x" both fail. A number too large for 64 bits gets this
    // message too.
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) {
        return Status::error("not a whole number");
    }
    if (value < min || value > max) {
        return Status::error("not from " + std::to_string(min) + " to " + std::to_string(max));
    }
    return value;
}

Result<std::uint64_t> readByteSize(std::string_view text) {
    int shift = 0;
    if (!text.empty()) {
        switch (text.back()) {
            case 'K':
            case 'k':
                shift = 10;
                break;
            case 'M':
            case 'm':
                shift = 20;
                break;
            case 'G':
            case 'g':
                shift = 30;
                break;
            default:
                break;
        }
    }
    if (shift != 0) {
        text.remove_suffix(1);
    }
    // The upper bound shrinks with the shift, so the shift below cannot lose high bits: "4K" gives
    // 4 << 10 = 4096. A lone "K" leaves an empty text and is refused.
    const Result<std::uint64_t> count = readCount(text, 1, UINT64_MAX >> shift);
    if (!count) {
        return count.status();
    }
    return *count << shift;
}

Result<ListenAddress> readListenAddress(std::string_view text) {
    ListenAddress listen;
    std::string_view address;
    std::string_view port = text;
    // The last colon splits "[::1]:80" into "[::1]" and "80". A bare "::1" would leave ":" as its
    // address and is refused. Text without a colon is a port, and the default address stays.
    if (const std::size_t colon = text.rfind(':'); colon != std::string_view::npos) {
        address = text.substr(0, colon);
        port = text.substr(colon + 1);
        if (address.size() >= 2 && address.front() == '[' && address.back() == ']') {
            address = address.substr(1, address.size() - 2);
        } else if (address.find(':') != std::string_view::npos || address.empty()) {
            return Status::error("an IPv6 address goes in brackets, a missing one is left out");
        }
    }
    const Result<std::uint64_t> number = readCount(port, 0, 65535);
    if (!number) {
        return Status::error("the port is " + number.status().message());
    }
    listen.port = static_cast<std::uint16_t>(*number);
    if (!address.empty()) {
        listen.address = std::string(address);
    }
    return listen;
}

}  // namespace service
