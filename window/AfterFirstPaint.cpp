/*
 * Puts an event filter on a window that waits for its first paint, queues the action to the event
 * loop and then deletes itself.
 */
#include "AfterFirstPaint.h"

#include <utility>

#include <QEvent>
#include <QMetaObject>
#include <QObject>
#include <QWidget>

namespace {

class FirstPaintWatch : public QObject {
  public:
    // The window is the parent, so a watch whose window never paints goes with it, its action not
    // run.
    FirstPaintWatch(QWidget* window, std::function<void()> action)
        : QObject(window), m_action(std::move(action)) {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched == parent()) {
            // Removed at once, so that a second paint before the queued call cannot queue the
            // action again.
            watched->removeEventFilter(this);
            // Queued, so that the paint and its flush to the screen finish first.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    // Taken out of the watch first, because the action may delete the window and
                    // the watch with it.
                    const std::function<void()> action = std::move(m_action);
                    deleteLater();
                    action();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

  private:
    std::function<void()> m_action;
};

}  // namespace

void afterFirstPaint(QWidget* window, std::function<void()> action) {
    new FirstPaintWatch(window, std::move(action));
}
