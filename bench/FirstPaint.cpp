// Linked into a window program beside its own sources, which are compiled unchanged: the
// process ends as soon as its first top-level window has been painted, so that a whole start
// can be timed from outside. With FIRST_PAINT_SETTLE_MS set it ends that many milliseconds
// later instead, once the work left until after the first paint is done, for the memory of a
// program that has finished starting.
#include <cstdio>
#include <cstdlib>

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QObject>
#include <QTimer>
#include <QWidget>

namespace {

class FirstPaintExit : public QObject {
  public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!m_seen && event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->isWindow()) {
            m_seen = true;
            // Queued, so the paint and the flush that follows it finish first; no teardown is
            // timed.
            const auto exit = [] {
                std::fflush(nullptr);
                std::_Exit(0);
            };
            const int settleMs = qEnvironmentVariableIntValue("FIRST_PAINT_SETTLE_MS");
            if (settleMs > 0) {
                QTimer::singleShot(settleMs, this, exit);
            } else {
                QMetaObject::invokeMethod(this, exit, Qt::QueuedConnection);
            }
        }
        return false;
    }

  private:
    bool m_seen = false;
};

void installFirstPaintExit() {
    QCoreApplication* app = QCoreApplication::instance();
    app->installEventFilter(new FirstPaintExit(app));
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(installFirstPaintExit)
