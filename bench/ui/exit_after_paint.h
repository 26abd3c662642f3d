// For the start-up benchmark: ends the process as soon as a widget has been painted for the first
// time, so that a run measures start-up to the shown window and nothing after it.
#pragma once

#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <cstdlib>

inline void ExitAfterFirstPaint(QWidget* widget) {
    struct Watcher : QObject {
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) QTimer::singleShot(0, [] { std::_Exit(0); });
            return false;
        }
    };
    widget->installEventFilter(new Watcher);
}
