#include "Decoding.h"

#include "Cp1251.h"
#include "Utf8.h"

namespace registry {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

enum class LineKind { Ascii, Utf8, Broken };

// Whether a line is plain ASCII, UTF-8 with characters beyond it, or not UTF-8 at all.
LineKind kindOf(std::string_view line) {
    for (const char c : line) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return text::isUtf8(line) ? LineKind::Utf8 : LineKind::Broken;
        }
    }
    return LineKind::Ascii;
}

// Whether a broken line holds no well-formed UTF-8 character beyond ASCII: then it is all in
// the single-byte code page, not UTF-8 with a damaged byte.
bool hasNoUtf8(std::string_view line) {
    for (std::size_t i = 0; i < line.size();) {
        char32_t cp = 0;
        const std::size_t len = text::utf8Char(line.substr(i), cp);
        if (len > 1) {
            return false;
        }
        i += len == 0 ? 1 : len;
    }
    return true;
}

template <typename OnLine>
void forEachLine(std::string_view text, OnLine&& onLine) {
    std::size_t number = 1;
    for (std::size_t start = 0; start < text.size(); ++number) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        onLine(number, text.substr(start, end - start), end < text.size());
        start = end + 1;
    }
}

}  // namespace

DecodedText decodeRegistryText(std::string_view bytes) {
    DecodedText decoded;
    const bool marked = bytes.starts_with(kBom);
    if (marked) {
        bytes.remove_prefix(kBom.size());
    }
    // Nearly every file is one encoding throughout: then one pass decides.
    if (text::isUtf8(bytes)) {
        decoded.text = bytes;
        return decoded;
    }
    std::size_t utf8 = 0;
    std::size_t broken = 0;
    forEachLine(bytes, [&](std::size_t, std::string_view line, bool) {
        const LineKind kind = kindOf(line);
        utf8 += kind == LineKind::Utf8;
        broken += kind == LineKind::Broken;
    });
    const bool isUtf8File = marked || utf8 >= broken;
    std::string& out = decoded.converted;
    out.reserve(bytes.size() + bytes.size() / 2);
    forEachLine(bytes, [&](std::size_t number, std::string_view line, bool ended) {
        const LineKind kind = kindOf(line);
        if (isUtf8File && kind == LineKind::Broken) {
            if (hasNoUtf8(line)) {
                out += text::utf8FromCp1251(line);
                decoded.remarks.push_back({number, "not valid UTF-8; read as Windows-1251"});
            } else {
                decoded.skipped.push_back({number, "not valid UTF-8"});
            }
        } else if (!isUtf8File && kind == LineKind::Utf8) {
            out += line;
            decoded.remarks.push_back({number, "read as UTF-8, unlike the rest of the file"});
        } else if (isUtf8File || kind == LineKind::Ascii) {
            out += line;
        } else {
            out += text::utf8FromCp1251(line);
        }
        if (ended) {
            out += '\n';
        }
    });
    decoded.text = out;
    return decoded;
}

}  // namespace registry
