#include "BuiltinLists.h"

#include <QByteArray>
#include <QResource>

#include "Directory.h"

namespace directory {
namespace {

// The resource's own unpacked buffer, without the copies that reading it as a file makes.
QByteArray ListBytes(int position) {
    if (position < kRangeList || position > kLinkList) {
        return {};
    }
    const QResource resource(position == kRangeList ? QStringLiteral(":/directory/ranges.txt")
                                                    : QStringLiteral(":/directory/links.txt"));
    return resource.isValid() ? resource.uncompressedData() : QByteArray();
}

std::string_view View(const QByteArray& bytes) {
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

}  // namespace

std::string BuiltinListText(int position) {
    return std::string(View(ListBytes(position)));
}

StringList BuiltinLists() {
    StringList list;
    const QByteArray ranges = ListBytes(kRangeList);
    list.Add(kRangeList, View(ranges));
    const QByteArray links = ListBytes(kLinkList);
    list.Add(kLinkList, View(links));
    return list;
}

}  // namespace directory
