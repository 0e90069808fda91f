// The mouse on the window's picture, as a hand uses it: the picture widget,
// a drag across it and wheel notches over it.
#pragma once

#include <QApplication>
#include <QPoint>
#include <QPointF>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>

#include "ui/object_names.h"

namespace zelvar::test {

/// The window's picture widget.
inline QWidget* Picture(QWidget& window) {
  return window.findChild<QWidget*>(zelvar::ui::kPictureName);
}

/// A left-button drag on the picture from `from` to `to`, through a point
/// half-way, as a hand makes it.
inline void Drag(QWidget& window, QPoint from, QPoint to) {
  QWidget* picture = Picture(window);
  QTest::mousePress(picture, Qt::LeftButton, Qt::NoModifier, from);
  QTest::mouseMove(picture, (from + to) / 2);
  QTest::mouseMove(picture, to);
  QTest::mouseRelease(picture, Qt::LeftButton, Qt::NoModifier, to);
}

/// `notches` wheel notches over pixel `at` of the picture (positive: away
/// from the user, zooming in).
inline void Wheel(QWidget& window, QPoint at, int notches) {
  QWidget* picture = Picture(window);
  QWheelEvent event(QPointF(at), picture->mapToGlobal(QPointF(at)), QPoint(),
                    QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                    false);
  QApplication::sendEvent(picture, &event);
}

}  // namespace zelvar::test
