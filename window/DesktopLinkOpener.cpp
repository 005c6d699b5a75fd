#include "DesktopLinkOpener.h"

#include <QDesktopServices>
#include <QUrl>

bool DesktopLinkOpener::open(const QString& target) {
    // A bare host name, as a caption may hold, still reaches the browser.
    QUrl url = QUrl::fromUserInput(target);
    if (!url.isValid()) {
        url = QUrl(target);
    }
    return QDesktopServices::openUrl(url);
}
