/*
 * Configures the generic category tree editor for process-step categories. gxTypeKind bundles the
 * captions, the column names and the service calls into one TreeEditorKind, and the constructor
 * hands it to TTreeEditor and watches the category records.
 */
#include "masterdata/GxType.h"

#include "services/GxTypes.h"
#include "store/ChangeHistory.h"

namespace {

// The braces fill TGxType's members by position, so its field order must stay code, name, pno,
// xlevel, tstate.
TGxType toRecord(const CategoryEntry& e) { return {e.code, e.name, e.pno, e.xlevel, e.tstate}; }

TreeEditorKind gxTypeKind()
{
    return {
        .caption = QStringLiteral("工序类别"),
        .codeKind = QStringLiteral("GXTYPE"),
        .rootCaption = QStringLiteral("工序类别"),
        .codeLabel = QStringLiteral("类别编码"),
        .nameLabel = QStringLiteral("类别名称"),
        .codeColumn = QStringLiteral("typeno"),
        .nameColumn = QStringLiteral("typename"),
        .listAll = [] { return GetGxTypeList(-1); },
        .stopFlag = [](const QString& code) { return GetGxType(code).tstate; },
        .add = [](const CategoryEntry& e) { AddGxType(toRecord(e)); },
        .update = [](const CategoryEntry& e) { UpdateGxType(toRecord(e)); },
        .remove = [](const QString& code) { DeleteGxType(code); },
        .deleteRefusal = [](const QString& code) { return GxTypeDeleteRefusal(code); },
        .historyKind = History::Kind::GxType,
    };
}

} // namespace

TfrmGxType::TfrmGxType(QWidget* owner) : TTreeEditor(gxTypeKind(), owner)
{
    setObjectName(QStringLiteral("frmGxType"));
    // Only changes to the GxTypes records are watched.
    WatchChanges({RecordKind::GxTypes});
}
