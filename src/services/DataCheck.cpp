#include "services/DataCheck.h"

#include "services/Settings.h"

#include <QFileInfo>

namespace DataCheck {

namespace {

const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

QString canonical(const QString& file)
{
    const QFileInfo info(file);
    const QString real = info.canonicalFilePath();
    return real.isEmpty() ? info.absoluteFilePath() : real;
}

} // namespace

int IntervalDays() { return Workstation::DataCheckDays(); }

QDateTime LastCleanCheck(const QString& file)
{
    // One time for one file: the desk's database moves seldom, and a time of another file says
    // nothing about this one.
    if (Workstation::CleanCheckFile() != canonical(file))
        return {};
    return QDateTime::fromString(Workstation::CleanCheckTime(), kTimeFormat);
}

void RecordCleanCheck(const QString& file, const QDateTime& at)
{
    Workstation::SetCleanCheck(canonical(file), at.toString(kTimeFormat));
}

bool CheckDue(const QString& file, const QDateTime& now)
{
    const QDateTime last = LastCleanCheck(file);
    if (!last.isValid() || last > now)
        return true;
    const int days = IntervalDays();
    return days == 0 || last.addDays(days) < now;
}

QString LastCheckText(const QString& file)
{
    const QDateTime last = LastCleanCheck(file);
    return last.isValid() ? QStringLiteral("上次检查：") + last.toString(QStringLiteral("yyyy-MM-dd HH:mm"))
                          : QStringLiteral("数据未检查");
}

QString DamageText(const QStringList& faults)
{
    return QStringLiteral("数据检查发现数据库文件已损坏(") + faults.mid(0, 3).join(QStringLiteral("；"))
        + QStringLiteral(")。\n\n为防止损坏扩大，从现在起不再保存任何修改。"
                         "\n按“从备份恢复…”选择一个备份文件(.baz)恢复数据，恢复前会先把当前的数据库文件另存一份。"
                         "\n也可以退出程序后在命令行运行：tqsl --restore 备份文件");
}

QString SavingStoppedText()
{
    return QStringLiteral("数据库文件已损坏，已停止保存。请用“数据备份”中的“恢复”从备份恢复");
}

} // namespace DataCheck
