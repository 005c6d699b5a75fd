#pragma once

#include <QObject>
#include <QString>

class QWidget;

// Has a screen reader speak a short text while the keyboard focus stays where it is. To
// assistive technology the text is a notification of the window that shows each time it is
// announced, and screen readers speak a notification as it shows. Changing the description of
// the focused control would be the other way, but readers of this toolkit's time drop that
// change: its event carries the control where they look for the new text. A new text is told
// as a name change before the notification shows, for readers that keep the names they have
// read; the same text again is not told at all.
class Announcer : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString text READ text NOTIFY announced)

  public:
    // The window is not owned; the announcer is its child.
    explicit Announcer(QWidget* window);

    QString text() const { return m_text; }
    QWidget* window() const;

    // Announces the text, unless it is the one announced last and not cleared since.
    void announce(const QString& text);
    // Hides the notification, so that the next text is announced whatever it is.
    void clear();

  signals:
    void announced(const QString& text);

  private:
    QString m_text;
};
