// Saving a piece-work record: the entry checks, the service, the list row.
#include "production/JjdataMdy.h"

#include "kit/Guard.h"
#include "kit/LookupField.h"
#include "platform/ClientDataSet.h"
#include "platform/DateText.h"
#include "platform/Numbers.h"
#include "platform/widgets/Messages.h"
#include "production/JjWorkers.h"
#include "services/JjRules.h"
#include "services/JjShares.h"
#include "services/Jjdata.h"
#include "services/Settings.h"
#include "store/Session.h"
#include "store/WorkRows.h"

#include <QDateEdit>
#include <QLineEdit>

// The rules the service checks again on saving, asked here in the order of the fields.
bool TfrmJjdataMdy::CheckEntry()
{
    const TJjdata rec = entry();
    const QString missing = JjMissingField(rec, shared_ && !workers->isEmpty());
    if (!missing.isEmpty()) {
        ShowEntryError(missing);
        return false;
    }
    QString fault = shared_ ? JjShareTotalFault(workers->TotalCents(), amount(), workers->FactorTotal()) : QString();
    if (fault.isEmpty())
        fault = JjFigureFault(rec.price, rec.sl);
    // A changed record shows its stored amount until price or quantity are edited.
    if (fault.isEmpty())
        fault = JjAmountFault(rec.price, rec.sl, rec.je);
    if (fault.isEmpty() && shared_)
        fault = workers->ShareFault();
    if (!fault.isEmpty()) {
        ShowInfo(fault);
        return false;
    }
    if (kind_ == JjKind::Order && RoundDecimals(quantity() - previousQuantity() - notSl_, 4) > 0) {
        ShowInfo(QStringLiteral("计件数量或变更数量超出剩余数量"));
        bool goOn = false;
        if (!Guard([&] { goOn = ReadOfficeSettings().overOrderGoesOn; }))
            return false;
        if (!goOn)
            return false;
    }
    // Shares may leave part of the amount to nobody; the user says so knowingly.
    const long long left = shared_ ? workers->UndistributedCents() : 0;
    if (left > 0
        && !Confirm(QStringLiteral("还有 %1 元未分配给员工，确定保存吗？").arg(QString::number(double(left) / 100.0, 'f', 2))))
        return false;
    return true;
}

TJjdata TfrmJjdataMdy::entry() const
{
    // A changed record keeps what the list knows of it (number, creator, review).
    TJjdata rec = IsAddMode() ? TJjdata{} : loaded_;
    if (IsAddMode()) {
        rec.operno = CurrentOperNo;
        rec.opername = CurrentOperName;
    }
    rec.jjtype = kind_ == JjKind::Order     ? kJjtypeOrder
                 : kind_ == JjKind::Product ? kJjtypeProduct
                 : kind_ == JjKind::Step    ? kJjtypeStep
                                            : kJjtypeTime;
    rec.pstype = shared_ ? kPstypeShared : kPstypeSingle;
    rec.djdate = DateText(edtDt->date());
    rec.orderno = edtOrderNo->code();
    rec.psno = edtPsNo ? edtPsNo->code() : QString();
    rec.psname = edtPsNo ? edtPsNo->name() : QString();
    rec.bmno = edtPsNo ? edtPsNo->value(QStringLiteral("bmno")).toString() : QString();
    rec.bmname = edtPsNo ? edtPsNo->value(QStringLiteral("bmname")).toString() : QString();
    rec.spno = edtSpNo ? edtSpNo->code() : QString();
    rec.spname = edtSpNo ? edtSpNo->name() : QString();
    rec.gxno = edtGxNo->code();
    rec.gxname = edtGxNo->name();
    rec.price = price();
    rec.sl = quantity();
    rec.je = amount();
    rec.dj_djno = edtDjno ? edtDjno->text() : QString();
    rec.dj_xno = edtXNo ? edtXNo->text() : QString();
    rec.mm = edtMm->text();
    return rec;
}

void TfrmJjdataMdy::StoreEntry()
{
    TJjdata rec = entry();
    const ChangeSet shares = workers && workers->hasChanges() ? workers->changes() : ChangeSet{};
    SaveJjdata(IsAddMode() ? kSaveAdd : kSaveModify, rec, shares);
    // The service hands back number and creator; the names stay the form's.
    TJjdata shown = entry();
    shown.pid = rec.pid;
    shown.xid = rec.xid;
    shown.djno = rec.djno;
    shown.djdate = rec.djdate;
    shown.operno = rec.operno;
    // The list row carries the stored counter, so a second change from it is not taken for another desk's.
    shown.xver = rec.xver;
    stored_ = shown;
    // The line's remaining quantity now holds this save, for the next record of the line.
    if (kind_ == JjKind::Order && IsAddMode())
        setNotSl(notSl_ - rec.sl);
}

void TfrmJjdataMdy::UpdateList()
{
    ClientDataSet& list = *List();
    const QVariantMap extra{{QStringLiteral("unit"), edtUnit ? edtUnit->text() : QString()}};
    QVariantMap present;
    for (auto it = extra.constBegin(); it != extra.constEnd(); ++it)
        if (list.fieldIndex(it.key()) >= 0)
            present.insert(it.key(), it.value());
    if (IsAddMode()) {
        JjdataRows().appendRow(list, stored_, present);
        return;
    }
    const int row = list.locate(QStringLiteral("pid"), stored_.pid);
    if (row >= 0)
        JjdataRows().setRow(list, row, stored_, present);
}
