/*
 * Department tree picker and the lookup source for department fields. TfrmSelDepart sets up
 * TTreePicker with departments from GetDepartList(0), using bmno for codes and bmname for names.
 * It reloads when department records change. DepartLookup opens it and passes the choice through
 * PickCategory.
 */
#include "masterdata/SelDepart.h"

#include "services/Departs.h"

TfrmSelDepart::TfrmSelDepart(QWidget* owner)
    : TTreePicker(
          {
              .caption = QStringLiteral("请选择部门"),
              .groupCaption = QStringLiteral("部门列表"),
              .rootCaption = QStringLiteral("全部部门"),
              .codeKind = QStringLiteral("DEPART"),
              .codeColumn = QStringLiteral("bmno"),
              .nameColumn = QStringLiteral("bmname"),
              .listInUse = [] { return GetDepartList(0); },
          },
          owner)
{
    setObjectName(QStringLiteral("frmSelDepart"));
    WatchChanges({RecordKind::Departs});
}

LookupSource DepartLookup()
{
    return {
        .codeField = QStringLiteral("bmno"),
        .nameField = QStringLiteral("bmname"),
        .pick = [](QWidget* owner, const QString&) {
            // The typed text is ignored and the source has no search, so a department can only
            // come from the tree.
            TfrmSelDepart picker(owner);
            return PickCategory(picker, owner, QStringLiteral("bmno"), QStringLiteral("bmname"));
        },
    };
}
