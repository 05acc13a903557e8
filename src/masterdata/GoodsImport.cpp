/*
 * Binds the shared import form to ImportKind::Goods, with its object name, captions and the
 * desc/GoodsImport.txt description path.
 */
#include "masterdata/GoodsImport.h"

TfrmGoodsImport::TfrmGoodsImport(QWidget* owner)
    : TImportForm(owner, ImportKind::Goods, QStringLiteral("frmGoodsImport"), QStringLiteral("产品导入"), QStringLiteral("产品目录"),
                  QStringLiteral("desc/GoodsImport.txt"))
{
}
