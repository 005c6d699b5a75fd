#pragma once

#include <QList>
#include <QString>

#include "ErrorReporter.h"

// Keeps the error boxes the application would have shown.
class RecordingReporter : public ErrorReporter {
  public:
    struct Box {
        QString title;
        QString text;
    };

    void report(const QString& title, const QString& text) override {
        boxes.push_back({title, text});
    }

    QList<Box> boxes;
};
