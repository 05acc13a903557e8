#include "ModalDriver.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QtTest>
#include <memory>

namespace {
void poll(std::shared_ptr<std::function<void(QWidget*)>> action, std::shared_ptr<QElapsedTimer> clock, int timeoutMs)
{
    if (QWidget* modal = QApplication::activeModalWidget()) {
        (*action)(modal);
        return;
    }
    if (clock->elapsed() > timeoutMs) {
        // Fails the running test: a dialog the test waited for never came.
        QTest::qFail("OnNextModal: no modal dialog appeared", __FILE__, __LINE__);
        return;
    }
    QTimer::singleShot(10, [=] { poll(action, clock, timeoutMs); });
}
} // namespace

void OnNextModal(std::function<void(QWidget* dialog)> action, int timeoutMs)
{
    auto shared = std::make_shared<std::function<void(QWidget*)>>(std::move(action));
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QTimer::singleShot(0, [=] { poll(shared, clock, timeoutMs); });
}
