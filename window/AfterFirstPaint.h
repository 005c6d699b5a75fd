#pragma once

#include <functional>

class QWidget;

// Runs the action once, from the event loop, right after the window's first paint: for work
// the window does not need in order to show.
void afterFirstPaint(QWidget* window, std::function<void()> action);
