#include "Options.h"

#include <charconv>

namespace service {

std::optional<std::uint64_t> readCount(std::string_view text, std::uint64_t min) {
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty() || value < min) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::uint64_t> readByteSize(std::string_view text) {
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
    const std::optional<std::uint64_t> count = readCount(text, 1);
    if (!count || *count > (UINT64_MAX >> shift)) {
        return std::nullopt;
    }
    return *count << shift;
}

bool readListenAddress(std::string_view text, ServerOptions& options) {
    std::string_view address;
    std::string_view port = text;
    if (const std::size_t colon = text.rfind(':'); colon != std::string_view::npos) {
        address = text.substr(0, colon);
        port = text.substr(colon + 1);
        if (address.size() >= 2 && address.front() == '[' && address.back() == ']') {
            address = address.substr(1, address.size() - 2);
        } else if (address.find(':') != std::string_view::npos || address.empty()) {
            return false;
        }
    }
    const std::optional<std::uint64_t> number = readCount(port, 0);
    if (!number || *number > 65535) {
        return false;
    }
    options.port = static_cast<std::uint16_t>(*number);
    if (!address.empty()) {
        options.address = std::string(address);
    }
    return true;
}

}  // namespace service
