/*
 * Binds the shared import form to ImportKind::GoodsGx, with its object name, page and list
 * captions, and the desc/GoodsGxImport.txt description path.
 */
#include "masterdata/GoodsGxImport.h"

TfrmGoodsGxImport::TfrmGoodsGxImport(QWidget* owner)
    : TImportForm(owner, ImportKind::GoodsGx, QStringLiteral("frmGoodsGxImport"), QStringLiteral("产品工序导入"), QStringLiteral("产品工序列表"),
                  QStringLiteral("desc/GoodsGxImport.txt"))
{
}
