#include "shell/About.h"

#include "shell/DialogArt.h"
#include "shell/MainDM.h"

#include <QDir>

#include <QLabel>
#include <QPixmap>

TfrmAbout::TfrmAbout(QWidget* owner) : TfrmModalBase(owner)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("关于..."));
    const QPixmap picture = QPixmap::fromImage(DrawAboutPicture());
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(picture);
    Image1->setGeometry(QRect(QPoint(0, 0), picture.size()));
    // Where the data is: an installed program keeps it in the user's folder, out of sight.
    DatabaseLabel = new QLabel(QStringLiteral("数据库：") + QDir::toNativeSeparators(TdmMain::DatabasePath()), this);
    DatabaseLabel->setObjectName(QStringLiteral("DatabaseLabel"));
    DatabaseLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    DatabaseLabel->setWordWrap(true);
    DatabaseLabel->setContentsMargins(8, 4, 8, 6);
    DatabaseLabel->setFixedWidth(picture.width());
    DatabaseLabel->setGeometry(0, picture.height(), picture.width(), DatabaseLabel->heightForWidth(picture.width()));
    setFixedSize(picture.width(), picture.height() + DatabaseLabel->height());
}
