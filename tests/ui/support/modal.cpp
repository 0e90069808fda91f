#include "support/modal.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <memory>

namespace zelvar::test {

namespace {

// One poll step: re-arms itself through a zero-length single shot until the
// modal window is there or the deadline has passed. Single shots keep no
// object alive between steps, so a test that ends early leaves nothing behind
// except a pending step that stops at its deadline.
void Poll(std::shared_ptr<std::function<void(QWidget*)>> handle, QWidget* except,
          QDeadlineTimer deadline) {
  QWidget* modal = QApplication::activeModalWidget();
  if (modal != nullptr && modal != except && modal->isVisible()) {
    (*handle)(modal);
    return;
  }
  if (deadline.hasExpired()) {
    QTest::qFail("no modal window appeared", __FILE__, __LINE__);
    return;
  }
  QTimer::singleShot(10, [handle, except, deadline] { Poll(handle, except, deadline); });
}

}  // namespace

void WhenModalShown(std::function<void(QWidget* modal)> handle, QWidget* except, int giveUpMs) {
  auto shared = std::make_shared<std::function<void(QWidget*)>>(std::move(handle));
  const QDeadlineTimer deadline(giveUpMs);
  QTimer::singleShot(0, [shared, except, deadline] { Poll(shared, except, deadline); });
}

}  // namespace zelvar::test
