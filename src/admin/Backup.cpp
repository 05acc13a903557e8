#include "admin/Backup.h"

#include "kit/FormKit.h"
#include "kit/Guard.h"
#include "platform/widgets/FileDialogs.h"
#include "platform/widgets/Messages.h"
#include "services/Backup.h"
#include "store/ChangeNotifier.h"

#include <QCoreApplication>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace {

std::function<void()>& runEnder()
{
    static std::function<void()> ender;
    return ender;
}

void endRun()
{
    if (runEnder()) {
        runEnder()();
        return;
    }
    // After the dialog has closed, so its own loop is not the one that ends.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
}

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

} // namespace

TfrmBackup::TfrmBackup(QWidget* owner) : TfrmModalBase(owner)
{
    setObjectName(QStringLiteral("frmBackup"));
    setWindowTitle(QStringLiteral("数据备份"));

    auto* hint = new QGroupBox(QStringLiteral("提示"), this);
    auto* picture = new QLabel(hint);
    picture->setObjectName(QStringLiteral("imgBackup"));
    picture->setPixmap(style()->standardIcon(QStyle::SP_DriveHDIcon).pixmap(48, 48));
    picture->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    edtFolder = MakeEdit(QStringLiteral("edtFolder"), hint);
    edtFolder->setReadOnly(true);
    edtFolder->setMinimumWidth(340);
    btnFolder = MakeButton(QStringLiteral("btnFolder"), QStringLiteral("更改(&F)..."), hint);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(edtFolder, 1);
    folderRow->addWidget(btnFolder);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(8);
    texts->addWidget(MakeLabel(QStringLiteral("为安全起见，建议定期备份数据！"), hint));
    texts->addWidget(MakeLabel(QStringLiteral("备份文件的后缀为 .baz，压缩格式，支持winzip，winrar解压"), hint));
    texts->addWidget(MakeLabel(QStringLiteral("备份文件名份格式为：zt***yyyyMMdd_HHmmss.baz。"), hint));
    texts->addWidget(MakeLabel(QStringLiteral("文件将备份在以下文件夹（可更改，下次沿用）："), hint));
    texts->addLayout(folderRow);
    lblSameDisk = MakeLabel(QString(), hint);
    lblSameDisk->setObjectName(QStringLiteral("lblSameDisk"));
    lblSameDisk->setWordWrap(true);
    lblSameDisk->setStyleSheet(QStringLiteral("color: #b03000;"));
    lblSameDisk->hide();
    texts->addWidget(lblSameDisk);
    texts->addWidget(MakeLabel(QStringLiteral("本次操作只备份当前账套！"), hint));
    texts->addWidget(MakeLabel(QStringLiteral("恢复：用选定的备份文件替换当前数据，恢复前自动备份当前数据。"), hint));

    auto* hintLayout = new QHBoxLayout(hint);
    hintLayout->setContentsMargins(16, 16, 16, 16);
    hintLayout->setSpacing(16);
    hintLayout->addWidget(picture, 0, Qt::AlignTop);
    hintLayout->addLayout(texts, 1);

    btnYes = MakeDialogButton(QStringLiteral("btnYes"), QStringLiteral("备份(&B)"), this);
    btnYes->setDefault(true);
    btnRestore = MakeDialogButton(QStringLiteral("btnRestore"), QStringLiteral("恢复(&R)"), this);
    btnCancel = MakeDialogButton(QStringLiteral("btnCancel"), QStringLiteral("取消(&C)"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnYes);
    buttons->addWidget(btnRestore);
    buttons->addWidget(btnCancel);
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(16);
    layout->addWidget(hint);
    layout->addLayout(buttons);

    connect(btnFolder, &QPushButton::clicked, this, &TfrmBackup::btnFolderClick);
    connect(btnYes, &QPushButton::clicked, this, &TfrmBackup::btnYesClick);
    connect(btnRestore, &QPushButton::clicked, this, &TfrmBackup::btnRestoreClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmBackup::SetRunEnder(std::function<void()> ender) { runEnder() = std::move(ender); }

void TfrmBackup::FormCreate()
{
    showFolder(BackupFolder());
    btnYes->setFocus();
}

void TfrmBackup::showFolder(const QString& folder)
{
    folder_ = folder;
    edtFolder->setText(native(folder_));
    // A backup beside the database dies with its disk: say so while that is where it goes.
    bool sameDisk = false;
    Guard([&] { sameDisk = BackupFolderOnDatabaseDisk(folder_); });
    const bool isDefault = sameDisk && QDir::cleanPath(folder_) == QDir::cleanPath(DefaultBackupFolder());
    lblSameDisk->setText(isDefault ? QStringLiteral("这是默认的备份文件夹，在数据文件夹中，与数据库在同一个磁盘上：磁盘损坏时备份会和数据一起丢失。"
                                                    "建议按“更改”选择另一个磁盘上的文件夹（如U盘、移动硬盘）。")
                                   : QStringLiteral("这个文件夹与数据库在同一个磁盘上：磁盘损坏时备份会和数据一起丢失。"
                                                    "建议按“更改”选择另一个磁盘上的文件夹（如U盘、移动硬盘）。"));
    lblSameDisk->setVisible(sameDisk);
}

void TfrmBackup::btnFolderClick()
{
    const QString chosen = AskFolderName(QStringLiteral("选择备份文件夹"), folder_);
    if (chosen.isEmpty())
        return;
    if (!Guard([&] { RememberBackupFolder(chosen); }))
        return;
    showFolder(chosen);
}

void TfrmBackup::btnYesClick()
{
    if (!Confirm(QStringLiteral("确认操作吗？")))
        return;
    QString archive;
    QString unlogged;
    if (!Guard([&] {
            WaitCursor wait;
            archive = BackupDatabase(folder_, BackupBy::Operator, &unlogged);
        }))
        return;
    ShowInfo(QStringLiteral("备份成功，备份文件为：\n") + native(archive)
             + (unlogged.isEmpty() ? QString() : QStringLiteral("\n\n（操作日志未能写入：%1）").arg(unlogged)));
}

void TfrmBackup::btnRestoreClick()
{
    const QString archive = AskOpenFileName(QStringLiteral("选择要恢复的备份文件"), folder_,
                                            QStringLiteral("备份文件(*.baz)"));
    if (archive.isEmpty())
        return;
    BackupFileInfo info;
    if (!Guard([&] {
            WaitCursor wait;
            info = CheckBackupFile(archive);
        }))
        return;
    const QString question =
        QStringLiteral("将用备份文件\n%1\n（备份时间 %2）替换当前的全部数据。\n\n恢复前会先备份当前数据。恢复完成后程序将退出，"
                       "其他窗口中未保存的内容将丢失。\n\n继续吗？")
            .arg(native(archive), info.taken.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    if (!Confirm(question))
        return;
    QString before;
    if (!Guard([&] {
            WaitCursor wait;
            before = RestoreDatabase(archive, folder_);
            AnnounceChange(RecordKind::Everything);
        }))
        return;
    ShowInfo(QStringLiteral("数据已恢复。恢复前的数据已备份为：\n%1\n\n程序将退出，请重新启动。").arg(native(before)));
    accept();
    endRun();
}
