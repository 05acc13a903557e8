#include "shell/About.h"

#include "shell/DialogArt.h"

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
    setFixedSize(picture.size());
}
