/*
 * Sets up the shared tree editor for departments. departKind fills a TreeEditorKind with captions,
 * the DEPART code kind, the bmno and bmname columns, and lambdas that pass listing, stop-flag
 * lookup, add, update, delete and delete-refusal to the department services. TfrmDepart hands that
 * kind to TTreeEditor and watches department record changes.
 */
#include "masterdata/Depart.h"

#include "services/Departs.h"
#include "store/ChangeHistory.h"

namespace {

// Copies code, name, pno, xlevel and tstate by position, so the TDepart members have to follow
// this order.
TDepart toRecord(const CategoryEntry& e) { return {e.code, e.name, e.pno, e.xlevel, e.tstate}; }

TreeEditorKind departKind()
{
    return {
        .caption = QStringLiteral("部门信息"),
        .codeKind = QStringLiteral("DEPART"),
        .rootCaption = QStringLiteral("部门"),
        .codeLabel = QStringLiteral("部门编码"),
        .nameLabel = QStringLiteral("部门名称"),
        .codeColumn = QStringLiteral("bmno"),
        .nameColumn = QStringLiteral("bmname"),
        .listAll = [] { return GetDepartList(-1); },
        .stopFlag = [](const QString& code) { return GetDepart(code).tstate; },
        .add = [](const CategoryEntry& e) { AddDepart(toRecord(e)); },
        .update = [](const CategoryEntry& e) { UpdateDepart(toRecord(e)); },
        .remove = [](const QString& code) { DeleteDepart(code); },
        .deleteRefusal = [](const QString& code) { return DepartDeleteRefusal(code); },
        .historyKind = History::Kind::Depart,
    };
}

} // namespace

TfrmDepart::TfrmDepart(QWidget* owner) : TTreeEditor(departKind(), owner)
{
    setObjectName(QStringLiteral("frmDepart"));
    WatchChanges({RecordKind::Departs});
}
