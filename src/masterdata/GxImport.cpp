/*
 * Binds the shared import form to ImportKind::Gx, with its object name, captions and the
 * desc/GxImport.txt description path.
 */
#include "masterdata/GxImport.h"

TfrmGxImport::TfrmGxImport(QWidget* owner)
    : TImportForm(owner, ImportKind::Gx, QStringLiteral("frmGxImport"), QStringLiteral("工序导入"), QStringLiteral("工序目录"),
                  QStringLiteral("desc/GxImport.txt"))
{
}
