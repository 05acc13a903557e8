#pragma once

// The part of OrcusReadableXlsx that works on the XML text of a worksheet and of the shared
// strings: a scanner over the raw bytes (a full XML reader costs more than liborcus' whole read
// of the sheet), which leaves every byte it does not change as it was.

#include <QByteArray>
#include <QList>

#include <optional>

// Thrown where the markup is not what the scan understands; the caller leaves the file to liborcus.
struct XlsxMarkupNotFollowed {};

// Cheap look for anything RewriteUnreadCells could change; a false alarm costs one scan.
bool MayHoldUnreadCells(const QByteArray& sheetXml);

// The cells liborcus reads as empty (t="inlineStr", t="d", t="e", t="str" without a formula),
// rewritten as shared strings numbered from firstIndex, whose items (the text as it stands in the
// markup, entities and all) are appended to `items`; equal texts share one item. Returns the new
// sheet, or nothing when no cell needed it.
std::optional<QByteArray> RewriteUnreadCells(const QByteArray& sheetXml, qsizetype firstIndex, QList<QByteArray>& items);

// A shared strings part: how many items it has, and the part with more items appended.
struct XlsxSharedStrings {
    qsizetype count = 0;
    QByteArray xml;
    qsizetype insertAt = -1;   // where the root's closing tag starts; -1: none (an empty or no part)
    QByteArray prefix;         // the root's namespace prefix, "" for the default namespace
};
XlsxSharedStrings ScanSharedStrings(const QByteArray& xml);
QByteArray WithSharedStrings(const XlsxSharedStrings& existing, const QList<QByteArray>& items);
