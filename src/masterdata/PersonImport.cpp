/*
 * Employee import form: TImportForm set up for ImportKind::Persons, with its object name, captions
 * and the description text desc/PersonImport.txt.
 */
#include "masterdata/PersonImport.h"

TfrmPersonImport::TfrmPersonImport(QWidget* owner)
    : TImportForm(owner, ImportKind::Persons, QStringLiteral("frmPersonImport"), QStringLiteral("员工导入"), QStringLiteral("员工目录"),
                  QStringLiteral("desc/PersonImport.txt"))
{
}
