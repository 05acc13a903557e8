/*
 * Step-category tree picker: TTreePicker over GetGxTypeList(0) keyed by typeno and typename,
 * reloaded when step-category records change.
 */
#include "masterdata/SelGxType.h"

#include "services/GxTypes.h"

TfrmSelGxType::TfrmSelGxType(QWidget* owner)
    : TTreePicker(
          {
              .caption = QStringLiteral("请选择工序类别"),
              .groupCaption = QStringLiteral("类别列表"),
              .rootCaption = QStringLiteral("全部类别"),
              .codeKind = QStringLiteral("GXTYPE"),
              .codeColumn = QStringLiteral("typeno"),
              .nameColumn = QStringLiteral("typename"),
              .listInUse = [] { return GetGxTypeList(0); },
          },
          owner)
{
    setObjectName(QStringLiteral("frmSelGxType"));
    WatchChanges({RecordKind::GxTypes});
}
