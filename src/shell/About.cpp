#include "shell/About.h"

#include "platform/Database.h"
#include "services/DbConnection.h"
#include "shell/DialogArt.h"
#include "shell/MainDM.h"

#include <QDir>

#include <QLabel>
#include <QPixmap>

QString TfrmAbout::WhereTheDataIs()
{
    // The session's engine while connected, else what the settings name.
    const bool server = Db::IsOpen() ? Db::IsServer() : LoadDbConnSettings().server;
    if (server) {
        // Never the password: it is the workstation's secret, kept in ~/.pgpass.
        const Db::ServerSettings s = LoadDbConnSettings().serverSettings;
        return QStringLiteral("数据库服务器：%1，端口 %2\n数据库：%3，用户：%4").arg(s.host).arg(s.port).arg(s.database, s.user);
    }
    // An installed program keeps the file in the user's folder, out of sight.
    return QStringLiteral("数据库：") + QDir::toNativeSeparators(TdmMain::DatabasePath());
}

TfrmAbout::TfrmAbout(QWidget* owner) : TfrmModalBase(owner)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("关于..."));
    const QPixmap picture = QPixmap::fromImage(DrawAboutPicture());
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(picture);
    Image1->setGeometry(QRect(QPoint(0, 0), picture.size()));
    DatabaseLabel = new QLabel(WhereTheDataIs(), this);
    DatabaseLabel->setObjectName(QStringLiteral("DatabaseLabel"));
    DatabaseLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    DatabaseLabel->setWordWrap(true);
    DatabaseLabel->setContentsMargins(8, 4, 8, 6);
    DatabaseLabel->setFixedWidth(picture.width());
    DatabaseLabel->setGeometry(0, picture.height(), picture.width(), DatabaseLabel->heightForWidth(picture.width()));
    setFixedSize(picture.width(), picture.height() + DatabaseLabel->height());
}
