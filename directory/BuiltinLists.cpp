#include "BuiltinLists.h"

#include <memory>

#include <QByteArray>
#include <QResource>

#include "Directory.h"

namespace directory {
namespace {

// The resource's own unpacked buffer, without the copies that reading it as a file makes.
QByteArray listBytes(int position) {
    if (position < kRangeList || position > kLinkList) {
        return {};
    }
    const QResource resource(position == kRangeList ? QStringLiteral(":/directory/ranges.txt")
                                                    : QStringLiteral(":/directory/links.txt"));
    return resource.isValid() ? resource.uncompressedData() : QByteArray();
}

std::string_view view(const QByteArray& bytes) {
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

}  // namespace

std::string builtinListText(int position) {
    return std::string(view(listBytes(position)));
}

StringList builtinLists() {
    StringList list;
    // The lines point into the unpacked buffers, which the list keeps: no copy of the text.
    for (const int position : {kRangeList, kLinkList}) {
        const auto bytes = std::make_shared<const QByteArray>(listBytes(position));
        list.add(position, view(*bytes), bytes);
    }
    return list;
}

}  // namespace directory
