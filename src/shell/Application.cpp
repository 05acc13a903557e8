#include "shell/Application.h"

#include "platform/AppError.h"
#include "kit/ExceptionDisplay.h"

#include <QFont>
#include <QLibraryInfo>
#include <QTranslator>

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        HandleEscapedException(ErrorText(e));
    } catch (...) {
        HandleEscapedException(QStringLiteral("未知错误"));
    }
    return false;
}

void TApplication::setUp()
{
    setApplicationName(QStringLiteral("澄溪工资"));
    auto* translator = new QTranslator(this);
    if (translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(translator);
    QFont font;
    font.setFamilies({QStringLiteral("SimSun"), QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC")});
    font.setPixelSize(14);
    setFont(font);
}
