#include "BuiltinLists.h"

#include <QFile>

#include "Directory.h"

namespace directory {

std::string BuiltinListText(int position) {
    QFile file(position == kRangeList ? QStringLiteral(":/directory/ranges.txt")
                                      : QStringLiteral(":/directory/links.txt"));
    if (position < kRangeList || position > kLinkList || !file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray bytes = file.readAll();
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

StringList BuiltinLists() {
    StringList list;
    list.Add(kRangeList, BuiltinListText(kRangeList));
    list.Add(kLinkList, BuiltinListText(kLinkList));
    return list;
}

}  // namespace directory
