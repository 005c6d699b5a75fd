#pragma once

#include <QWidget>

class BitmapList;

// Shows one picture of a bitmap list, chosen by its position, at its own size: a banner from
// the top-left corner, a logo centred. Draws no frame and no background, so what lies
// below shows around the picture. Assistive technology reads it as an image, by its accessible
// name.
class ListImage : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int ListIndex READ ListIndex WRITE setListIndex NOTIFY listIndexChanged)

  public:
    enum class Placement { TopLeft, Centered };

    explicit ListImage(QWidget* parent = nullptr);

    // The list is not owned and must outlive the image, or be replaced first.
    void setImageList(const BitmapList* list);
    const BitmapList* ImageList() const { return m_list; }

    int ListIndex() const { return m_listIndex; }
    // A negative index, or the one already shown, changes nothing.
    void setListIndex(int index);

    Placement placement() const { return m_placement; }
    void setPlacement(Placement placement);

  signals:
    void listIndexChanged(int index);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    const BitmapList* m_list = nullptr;
    int m_listIndex = 0;
    Placement m_placement = Placement::TopLeft;
};
