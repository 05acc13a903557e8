#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// liborcus 0.17 reads an .xlsx package only when its relationships name parts by relative paths
// and its worksheet keeps text as shared strings or numbers. Writers differ: openpyxl and the
// OpenXML SDK name parts absolutely ("/xl/worksheets/sheet1.xml"), openpyxl and streaming writers
// keep text inline (t="inlineStr"), some write ISO dates (t="d"), error values (t="e") or text
// without a formula (t="str"); liborcus reads all of those cells as empty.
//
// Returns the file liborcus is to read: `path` itself when it reads it as it is, otherwise a copy
// written into `tempFolder` with relative targets and those cells of the first worksheet turned
// into shared strings holding the text a person reads.
//
// liborcus trusts what a package says: sizes (it allocates what an entry claims) and content (as
// Debian builds it, its XML parser aborts on some damaged parts). So every entry is first read
// through libzip, which checks it against its CRC: a package libzip cannot open, an entry that
// claims more than any workbook holds or does not match its CRC raises AppError ("文件已损坏").
// A sound package whose layout this pass does not follow is left to liborcus as it is.
QString OrcusReadableXlsx(const QString& path, const QString& tempFolder);

// The same pass with the package kept in memory: the bytes liborcus is to read, or nothing when
// it reads the file at `path` as it is. Raises AppError as above.
std::optional<QByteArray> OrcusReadablePackage(const QString& path);
