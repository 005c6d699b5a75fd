/*
 * Paints one picture of a borrowed bitmap list. The picture is fetched anew at each paint, so the
 * setters only store a value and schedule a repaint. Without a list, or when the list gives a null
 * picture, nothing is drawn.
 */
#include "ListImage.h"

#include <QAccessibleWidget>
#include <QPainter>

#include "BitmapList.h"

namespace {

QAccessibleInterface* listImageAccessibleFactory(const QString& className, QObject* object) {
    auto* image = qobject_cast<ListImage*>(object);
    // The toolkit asks for a class name at a time; null leaves the object to other factories.
    return image != nullptr && className == QLatin1String("ListImage")
               ? new QAccessibleWidget(image, QAccessible::Graphic)
               : nullptr;
}

}  // namespace

ListImage::ListImage(QWidget* parent) : QWidget(parent) {
    // The static's initializer runs once, so however many images are made, the factory is
    // installed a single time.
    static const bool accessible = [] {
        QAccessible::installFactory(listImageAccessibleFactory);
        return true;
    }();
    Q_UNUSED(accessible);
}

void ListImage::setImageList(const BitmapList* list) {
    if (m_list == list) {
        return;
    }
    m_list = list;
    update();
}

void ListImage::setListIndex(int index) {
    if (index < 0 || index == m_listIndex) {
        return;
    }
    m_listIndex = index;
    update();
    emit listIndexChanged(index);
}

void ListImage::setPlacement(Placement placement) {
    if (m_placement == placement) {
        return;
    }
    m_placement = placement;
    update();
}

void ListImage::paintEvent(QPaintEvent*) {
    if (!m_list) {
        return;
    }
    const QImage picture = m_list->picture(m_listIndex);
    if (picture.isNull()) {
        return;
    }
    QPoint topLeft(0, 0);
    if (m_placement == Placement::Centered) {
        // An odd pixel left over goes to the right and bottom.
        topLeft = {(width() - picture.width()) / 2, (height() - picture.height()) / 2};
    }
    QPainter painter(this);
    painter.drawImage(topLeft, picture);
}
