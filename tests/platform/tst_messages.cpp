// The message boxes as a clerk sees them, without the test seam.
#include "platform/widgets/Messages.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

class TestMessages : public QObject {
    Q_OBJECT
private slots:
    void shortTextsKeepTheTitleReadable();
};

namespace {

// Shows the box as the program does and reports its width once it is on screen.
int shownWidth(const std::function<void()>& show)
{
    int width = 0;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        width = box->width();
        box->done(0);
    });
    show();
    return width;
}

} // namespace

void TestMessages::shortTextsKeepTheTitleReadable()
{
    QWidget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(shownWidth([] { ShowInfo(QStringLiteral("操作完成")); }) >= 260);
    QVERIFY(shownWidth([] { Confirm(QStringLiteral("确认操作吗？")); }) >= 260);
    // A long text is as wide as it needs, not cut to the least width.
    const QString longText(60, QChar(0x5B57));
    QVERIFY(shownWidth([&] { ShowInfo(longText); }) > 300);
}

QTEST_MAIN(TestMessages)
#include "tst_messages.moc"
