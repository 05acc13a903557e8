/*
 * Turns an .xlsx path into a package liborcus can read. Package opens the zip with libzip, bounds
 * each entry's claimed and actual size, and keeps the bytes of the .xml and .rels parts.
 * readableParts then parses every relationships part and makes absolute targets relative. It
 * checks that the first sheet's part exists, and when that sheet may hold cells liborcus reads as
 * empty, it rewrites them as shared strings and extends or creates the shared strings part and its
 * relationship. packageBytes writes a new zip in memory from the original entries plus the
 * replaced or added parts; NotFollowed or XlsxMarkupNotFollowed makes the caller fall back to the
 * original file, while AppError propagates.
 */
#include "platform/WorkbookReaderXlsxPackage.h"

#include "platform/AppError.h"
#include "platform/WorkbookReaderXlsxCells.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringList>
#include <QXmlStreamReader>

#include <zip.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace {

// No part of a workbook an office keeps comes near this unpacked, nor the whole package near the
// second; an entry claiming more, or more than its packed size can hold, is damaged or hostile and
// is refused before anything is allocated for it (liborcus sizes its buffers by what entries claim).
constexpr zip_uint64_t kMaxPartBytes = zip_uint64_t(256) << 20;
// 512 MiB, held against the running total of unpacked bytes read across all entries in
// Package::read; the per-part limit above is 268,435,456 bytes.
constexpr zip_uint64_t kMaxPackageBytes = zip_uint64_t(512) << 20;

// The type given to a shared strings relationship created in readableParts; lookups of existing
// ones only match its "/sharedStrings" ending.
const QString kSharedStringsType =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings");

// Thrown where the package is not what this pass understands; liborcus then gets the original.
struct NotFollowed {};

// Deleter for Zip: zip_discard frees the archive without writing anything, for the read-only input
// and for an output archive abandoned by a throw.
struct ZipDiscard {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using Zip = std::unique_ptr<zip_t, ZipDiscard>;
// Deleter for an opened entry, so every exit from Package::read, including throws, closes it.
struct EntryClose {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// One Relationship element; external targets are never resolved to part names.
struct Relationship {
    QString id;
    QString type;
    QString target;
    bool external = false;
};

// One relationships part: "xl/_rels/workbook.xml.rels" speaks for "xl/workbook.xml", whose folder
// "xl/" its relative targets start from.
struct RelsPart {
    // Entry index of the .rels part itself, used to take its name when it is written back.
    zip_uint64_t index = 0;
    // Folder of the part spoken for, e.g. "xl/" for "xl/_rels/workbook.xml.rels"; empty for the
    // root "_rels/.rels".
    QString folder;
    std::vector<Relationship> list;
    // Set when a target was made relative or a relationship added; only then is the part
    // rewritten.
    bool changed = false;
};

// Everything up to and including the last slash: "xl/workbook.xml" gives "xl/", a name without a
// slash gives "".
QString folderOf(const QString& partName)
{
    const qsizetype slash = partName.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : partName.left(slash + 1);
}

// A target as a part name without the leading slash; empty when it climbs out of the package.
QString resolveTarget(const QString& folder, const QString& target)
{
    // A leading slash counts from the package root, otherwise from folder. Example: folder "xl/",
    // target "../docProps/app.xml" gives segments xl, .., docProps, app.xml and resolves to
    // "docProps/app.xml"; with folder "" the same target returns empty.
    const QString full = target.startsWith(QLatin1Char('/')) ? target.mid(1) : folder + target;
    QStringList parts;
    for (const QString& segment : full.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (segment == QLatin1String("."))
            continue;
        if (segment == QLatin1String("..")) {
            if (parts.isEmpty())
                return QString();
            parts.removeLast();
            continue;
        }
        parts << segment;
    }
    return parts.join(QLatin1Char('/'));
}

// Path from folder to partName for a relationship target: shared leading folders are dropped and
// each remaining folder of folder becomes "../". Example: from "xl/", "xl/worksheets/sheet1.xml"
// gives "worksheets/sheet1.xml" and "docProps/app.xml" gives "../docProps/app.xml".
QString relativeTarget(const QString& folder, const QString& partName)
{
    const QStringList from = folder.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QStringList to = partName.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    qsizetype common = 0;
    // common + 1 < to.size() keeps the file name itself out of the comparison.
    while (common < from.size() && common + 1 < to.size() && from[common] == to[common])
        ++common;
    QString relative;
    for (qsizetype i = common; i < from.size(); ++i)
        relative += QLatin1String("../");
    return relative + to.mid(common).join(QLatin1Char('/'));
}

// Escapes &, <, > and the double quote, enough for attribute values written between double quotes.
QString escaped(const QString& text) { return text.toHtmlEscaped(); }

// Builds the user-facing error for a package that cannot be opened or read; OrcusReadablePackage
// does not catch it, so it reaches the caller.
AppError damaged(const QString& workbookName, const QString& detail)
{
    return AppError(QStringLiteral("无法读取 Excel 工作簿%1：文件已损坏或不是 .xlsx 工作簿(%2)").arg(workbookName, detail));
}

// The zip, every entry read once through libzip (which checks each against its CRC, so liborcus
// never sees damaged content) and kept for the parts this pass looks at.
class Package {
public:
    Package(const QString& path, const QString& workbookName)
    {
        // The file's size on disk bounds every entry's packed size below.
        const zip_uint64_t fileSize = zip_uint64_t(QFileInfo(path).size());
        int code = 0;
        // On failure code receives libzip's error number, which becomes the message passed to
        // damaged.
        zip_.reset(zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code));
        if (!zip_) {
            zip_error_t error;
            zip_error_init_with_code(&error, code);
            const QString detail = QString::fromUtf8(zip_error_strerror(&error));
            zip_error_fini(&error);
            throw damaged(workbookName, detail);
        }
        const zip_int64_t count = zip_get_num_entries(zip_.get(), 0);
        zip_uint64_t total = 0;
        // Entries are read in index order, so names_ and contents_ line up with libzip's indices
        // and with what find returns.
        for (zip_int64_t i = 0; i < count; ++i) {
            zip_stat_t stat;
            zip_stat_init(&stat);
            if (zip_stat_index(zip_.get(), zip_uint64_t(i), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME))
                throw damaged(workbookName, QString::fromUtf8(zip_strerror(zip_.get())));
            const QString name = QString::fromUtf8(stat.name);
            // Packed, an entry cannot be larger than the file; unpacked, deflate makes at most about
            // 1,032 bytes of one.
            const bool lies = ((stat.valid & ZIP_STAT_COMP_SIZE) && stat.comp_size > fileSize)
                              || ((stat.valid & ZIP_STAT_SIZE)
                                  && (stat.size > kMaxPartBytes
                                      || ((stat.valid & ZIP_STAT_COMP_SIZE) && stat.size / 1032 > stat.comp_size + 64)));
            // Example: an entry claiming 2,000,000 bytes from 1,000 packed gives 2,000,000 / 1032
            // = 1,937 > 1,064 and is refused.
            if (lies)
                throw damaged(workbookName, QStringLiteral("部件 %1 声称有 %2 字节").arg(name).arg(qulonglong(stat.size)));
            // Names keep their case for writing back; the lowercased key is only for lookups, and
            // a later name equal but for case replaces the earlier index.
            names_.push_back(name);
            // Part names are compared without regard to case.
            byName_.insert(name.toLower(), zip_uint64_t(i));
            // Only .xml and .rels contents are kept; other entries are still read to the end, so
            // size limits and CRC apply to them too, but they are stored as empty arrays.
            const bool kept = name.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive)
                              || name.endsWith(QLatin1String(".rels"), Qt::CaseInsensitive);
            // A size libzip does not report counts as zero, which only leaves the buffer
            // unreserved.
            const zip_uint64_t claimed = (stat.valid & ZIP_STAT_SIZE) ? stat.size : 0;
            contents_.push_back(read(zip_uint64_t(i), name, workbookName, kept, claimed, total));
        }
    }

    zip_t* zip() const { return zip_.get(); }
    const std::vector<QString>& names() const { return names_; }
    // Empty for entries not kept and for directories.
    const QByteArray& content(zip_uint64_t index) const { return contents_[size_t(index)]; }

    // Case-insensitive lookup of an entry index by part name.
    std::optional<zip_uint64_t> find(const QString& partName) const
    {
        const auto it = byName_.constFind(partName.toLower());
        return it == byName_.constEnd() ? std::nullopt : std::optional<zip_uint64_t>(*it);
    }

private:
    // Reads in steps, never trusting the size the entry claims; the claim (already held to what
    // its packed size allows) only sizes the buffer.
    QByteArray read(zip_uint64_t index, const QString& name, const QString& workbookName, bool keep,
                    zip_uint64_t claimed, zip_uint64_t& total) const
    {
        // Directory entries have no content to read.
        if (name.endsWith(QLatin1Char('/')))
            return QByteArray();
        std::unique_ptr<zip_file_t, EntryClose> file(zip_fopen_index(zip_.get(), index, 0));
        if (!file)
            throw damaged(workbookName, name + QStringLiteral("：") + QString::fromUtf8(zip_strerror(zip_.get())));
        QByteArray data;
        // The reservation is capped at 64 MiB, so a large claim costs at most that before data
        // arrives.
        if (keep)
            data.reserve(qsizetype(std::min<zip_uint64_t>(claimed, zip_uint64_t(64) << 20)));
        char buffer[65536];
        zip_uint64_t size = 0;
        for (;;) {
            // Reading to the end lets libzip compare the CRC; a mismatch surfaces as a negative
            // return.
            const zip_int64_t n = zip_fread(file.get(), buffer, sizeof buffer);
            if (n < 0)
                throw damaged(workbookName, name + QStringLiteral("：") + QString::fromUtf8(zip_file_strerror(file.get())));
            if (n == 0)
                return data;
            size += zip_uint64_t(n);
            // total is shared by every entry the constructor reads, so the package limit counts
            // all bytes so far.
            total += zip_uint64_t(n);
            if (size > kMaxPartBytes || total > kMaxPackageBytes)
                throw damaged(workbookName, QStringLiteral("部件 %1 过大").arg(name));
            if (keep)
                data.append(buffer, qsizetype(n));
        }
    }

    Zip zip_;
    std::vector<QString> names_;
    std::vector<QByteArray> contents_;
    QHash<QString, zip_uint64_t> byName_;
};

// Collects every Relationship element by local name in any namespace; a missing attribute becomes
// an empty string, and malformed XML throws NotFollowed.
std::vector<Relationship> parseRelationships(const QByteArray& xml)
{
    std::vector<Relationship> list;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement || reader.name() != u"Relationship")
            continue;
        const QXmlStreamAttributes a = reader.attributes();
        Relationship r;
        r.id = a.value(QLatin1String("Id")).toString();
        r.type = a.value(QLatin1String("Type")).toString();
        r.target = a.value(QLatin1String("Target")).toString();
        // TargetMode is compared without case; any other value, or none, counts as internal.
        r.external = a.value(QLatin1String("TargetMode")).compare(u"External", Qt::CaseInsensitive) == 0;
        list.push_back(r);
    }
    if (reader.hasError())
        throw NotFollowed{};
    return list;
}

// Writes the list as a fresh relationships part: only Id, Type, Target and TargetMode are written,
// each escaped.
QByteArray relationshipsXml(const std::vector<Relationship>& list)
{
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                                 "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">");
    for (const Relationship& r : list) {
        xml += QStringLiteral("<Relationship Id=\"%1\" Type=\"%2\" Target=\"%3\"")
                   .arg(escaped(r.id), escaped(r.type), escaped(r.target));
        if (r.external)
            xml += QStringLiteral(" TargetMode=\"External\"");
        xml += QStringLiteral("/>");
    }
    xml += QStringLiteral("</Relationships>");
    return xml.toUtf8();
}

// The relationship id of the workbook's first sheet.
QString firstSheetId(const QByteArray& workbookXml)
{
    QXmlStreamReader reader(workbookXml);
    while (!reader.atEnd()) {
        // Only the first sheet element is looked at: its namespaced id attribute is returned, and
        // a first sheet without one, or no sheet at all, throws NotFollowed.
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == u"sheet") {
            for (const QXmlStreamAttribute& a : reader.attributes())
                if (a.name() == u"id" && !a.namespaceUri().isEmpty())
                    return a.value().toString();
            break;
        }
    }
    throw NotFollowed{};
}

// The new package: entries replaced or added by name, the rest copied as they are.
void addEntries(zip_t* out, const Package& package, const std::map<QString, QByteArray>& parts)
{
    // A null source means the data could not be wrapped; a failed add hands the source back, so it
    // is freed here.
    auto add = [&](const QString& name, zip_source_t* source, bool stored) {
        if (!source)
            throw NotFollowed{};
        const zip_int64_t index = zip_file_add(out, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            throw NotFollowed{};
        }
        // The copy is read once and dropped: packing it again is time spent for nothing.
        if (stored)
            zip_set_file_compression(out, zip_uint64_t(index), ZIP_CM_STORE, 0);
    };
    // pending starts as every replacement and loses each one matched to an existing entry; what
    // remains becomes new entries.
    std::map<QString, QByteArray> pending = parts;
    for (size_t i = 0; i < package.names().size(); ++i) {
        const QString& name = package.names()[i];
        if (name.endsWith(QLatin1Char('/')))
            continue;
        // Matching is by exact name, so replacements must use the package's own spelling, as
        // readableParts does via package.names().
        if (const auto replaced = pending.find(name); replaced != pending.end()) {
            const QByteArray& data = parts.at(name);
            // With freep 0 libzip neither copies nor frees the data, so parts must stay alive
            // until zip_close in packageBytes.
            add(name, zip_source_buffer(out, data.constData(), zip_uint64_t(data.size()), 0), true);
            pending.erase(replaced);
        } else {
            // Unchanged entries come straight from the original archive by index, whole (start 0,
            // length -1).
            add(name, zip_source_zip(out, package.zip(), zip_uint64_t(i), 0, 0, -1), false);
        }
    }
    // New parts follow all original entries, in the map's name order.
    for (const auto& [name, unused] : pending) {
        const QByteArray& data = parts.at(name);
        add(name, zip_source_buffer(out, data.constData(), zip_uint64_t(data.size()), 0), true);
    }
}

// The new package in memory, for liborcus to read from there: no file written and read back.
QByteArray packageBytes(const Package& package, const std::map<QString, QByteArray>& parts)
{
    zip_error_t error;
    zip_error_init(&error);
    // An empty in-memory source that grows as the output archive is written into it.
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_error_fini(&error);
    if (!buffer)
        throw NotFollowed{};
    zip_source_keep(buffer);   // outlives the archive written into it
    // Pairs with zip_source_keep: closing the archive drops one reference, this guard the other,
    // on return or throw.
    const std::unique_ptr<zip_source_t, decltype(&zip_source_free)> keep(buffer, zip_source_free);
    zip_error_init(&error);
    Zip out(zip_open_from_source(buffer, ZIP_TRUNCATE, &error));
    zip_error_fini(&error);
    if (!out)
        throw NotFollowed{};
    addEntries(out.get(), package, parts);
    // zip_close writes everything, reading the original entries and the part buffers now; on
    // success the handle is gone, so release keeps the discard deleter off it.
    if (zip_close(out.get()) != 0)
        throw NotFollowed{};
    out.release();

    // The finished archive is read back from the same source: seek to the end for its size, back
    // to the start, then one read.
    if (zip_source_open(buffer) != 0)
        throw NotFollowed{};
    QByteArray bytes;
    if (zip_source_seek(buffer, 0, SEEK_END) == 0) {
        const zip_int64_t size = zip_source_tell(buffer);
        if (size > 0 && zip_source_seek(buffer, 0, SEEK_SET) == 0) {
            bytes.resize(qsizetype(size));
            if (zip_source_read(buffer, bytes.data(), zip_uint64_t(size)) != size)
                bytes.clear();
        }
    }
    zip_source_close(buffer);
    // An empty or short read yields no package, and the caller falls back to the original file.
    if (bytes.isEmpty())
        throw NotFollowed{};
    return bytes;
}

// The parts to replace or add so that liborcus follows the package; none when it reads it as it is.
std::map<QString, QByteArray> readableParts(const Package& package, const QString& workbookName);

std::map<QString, QByteArray> readableParts(const Package& package, const QString& workbookName)
{

    // Every relationships part, with absolute targets made relative to the part they speak for.
    std::map<QString, RelsPart> rels;   // by the name of the part they speak for
    for (size_t i = 0; i < package.names().size(); ++i) {
        const QString& name = package.names()[i];
        // A name qualifies when "_rels/" starts a path segment and one file name ending in .rels
        // follows: "xl/worksheets/_rels/sheet1.xml.rels" speaks for "xl/worksheets/sheet1.xml",
        // and "_rels/.rels" for the package root, keyed "".
        const qsizetype at = name.lastIndexOf(QLatin1String("_rels/"));
        if (at < 0 || (at > 0 && name.at(at - 1) != QLatin1Char('/')) || !name.endsWith(QLatin1String(".rels"), Qt::CaseInsensitive)
            || name.indexOf(QLatin1Char('/'), at + 6) >= 0)
            continue;
        RelsPart part;
        part.index = zip_uint64_t(i);
        part.folder = name.left(at);
        part.list = parseRelationships(package.content(part.index));
        // Only internal absolute targets that stay inside the package are rewritten;
        // "/xl/worksheets/sheet1.xml" in the workbook's part becomes "worksheets/sheet1.xml".
        for (Relationship& r : part.list) {
            if (r.external || !r.target.startsWith(QLatin1Char('/')))
                continue;
            if (const QString partName = resolveTarget(part.folder, r.target); !partName.isEmpty()) {
                r.target = relativeTarget(part.folder, partName);
                part.changed = true;
            }
        }
        const QString source = part.folder + name.mid(at + 6).chopped(5);
        // Keys are lowercased to match the case-insensitive part names; a duplicate key keeps the
        // last part.
        rels[source.toLower()] = std::move(part);
    }

    // The first internal relationship in part that match accepts, or null.
    auto find = [&](const RelsPart& part, auto&& match) -> const Relationship* {
        for (const Relationship& r : part.list)
            if (!r.external && match(r))
                return &r;
        return nullptr;
    };
    // Without root relationships, or without an officeDocument one among them, the package is left
    // to liborcus.
    const auto root = rels.find(QString());
    if (root == rels.end())
        throw NotFollowed{};
    const Relationship* office =
        find(root->second, [](const Relationship& r) { return r.type.endsWith(QLatin1String("/officeDocument")); });
    if (!office)
        throw NotFollowed{};
    const QString workbook = resolveTarget(root->second.folder, office->target);
    const auto workbookRels = rels.find(workbook.toLower());
    const std::optional<zip_uint64_t> workbookIndex = package.find(workbook);
    // A missing workbook part is reported to the user rather than left to liborcus.
    if (!workbookIndex)
        throw AppError(QStringLiteral("无法读取 Excel 工作簿%1：文件已损坏，找不到工作簿部件 %2")
                           .arg(workbookName, office->target));
    std::map<QString, QByteArray> parts;

    // Where the first sheet should be, there must be a part: liborcus reads an empty sheet otherwise.
    const QString sheetId = firstSheetId(package.content(*workbookIndex));
    // The first relationship whose id matches the first sheet's; later duplicates are ignored.
    const Relationship* firstRel = nullptr;
    if (workbookRels != rels.end())
        for (const Relationship& r : workbookRels->second.list)
            if (r.id == sheetId && !firstRel)
                firstRel = &r;
    // External or package-escaping targets give an empty name and count as missing.
    const QString firstPart = firstRel && !firstRel->external ? resolveTarget(workbookRels->second.folder, firstRel->target)
                                                              : QString();
    if (!firstRel || firstPart.isEmpty() || !package.find(firstPart))
        throw AppError(QStringLiteral("无法读取 Excel 工作簿%1：文件已损坏，第一个工作表%2不在文件中")
                           .arg(workbookName,
                                firstRel ? QStringLiteral("（%1）").arg(firstRel->target) : QString()));

    if (workbookRels != rels.end()) {
        RelsPart& wr = workbookRels->second;
        // Only a worksheet relationship is scanned for cells; any other first sheet leaves
        // sheetIndex empty and nothing is rewritten.
        const Relationship* sheetRel = firstRel->type.endsWith(QLatin1String("/worksheet")) ? firstRel : nullptr;
        const std::optional<zip_uint64_t> sheetIndex =
            sheetRel ? package.find(resolveTarget(wr.folder, sheetRel->target)) : std::nullopt;
        const QByteArray sheet = sheetIndex ? package.content(*sheetIndex) : QByteArray();
        // MayHoldUnreadCells only filters; RewriteUnreadCells still returns nothing when no cell
        // needs changing.
        if (sheetIndex && MayHoldUnreadCells(sheet)) {
            const Relationship* stringsRel =
                find(wr, [](const Relationship& r) { return r.type.endsWith(QLatin1String("/sharedStrings")); });
            QString stringsName = stringsRel ? resolveTarget(wr.folder, stringsRel->target) : QString();
            const std::optional<zip_uint64_t> stringsIndex = stringsRel ? package.find(stringsName) : std::nullopt;
            // With no shared strings part, the default value (count 0, insertAt -1) numbers new
            // items from 0 and makes WithSharedStrings write a whole new part.
            const XlsxSharedStrings existing =
                stringsIndex ? ScanSharedStrings(package.content(*stringsIndex)) : XlsxSharedStrings();
            QList<QByteArray> added;
            // Items are numbered from the existing count: with 12 items present, rewritten cells
            // get indices 12, 13 and on.
            if (const std::optional<QByteArray> rewritten = RewriteUnreadCells(sheet, existing.count, added)) {
                parts[package.names()[*sheetIndex]] = *rewritten;
                if (stringsIndex) {
                    // The entry's own spelling of the name, so addEntries replaces it instead of
                    // adding a second entry; a relationship whose part is missing keeps its
                    // resolved name and gets a new part there.
                    stringsName = package.names()[*stringsIndex];
                } else if (!stringsRel) {
                    // A free name next to the workbook: sharedStrings.xml, then
                    // sharedStrings2.xml, sharedStrings3.xml and on.
                    const QString folder = folderOf(workbook);
                    stringsName = folder + QStringLiteral("sharedStrings.xml");
                    for (int n = 2; package.find(stringsName); ++n)
                        stringsName = folder + QStringLiteral("sharedStrings%1.xml").arg(n);
                    // An id not yet used in the workbook's relationships: rIdStrings, then
                    // rIdStrings2 and on.
                    QString id = QStringLiteral("rIdStrings");
                    for (int n = 2; find(wr, [&](const Relationship& r) { return r.id == id; }); ++n)
                        id = QStringLiteral("rIdStrings%1").arg(n);
                    // Target relative to the workbook's folder, e.g. "sharedStrings.xml" for
                    // "xl/sharedStrings.xml".
                    wr.list.push_back({id, kSharedStringsType, relativeTarget(wr.folder, stringsName), false});
                    wr.changed = true;
                }
                parts[stringsName] = WithSharedStrings(existing, added);
            }
        }
    }
    // Each changed relationships part is written back whole, including those changed only for
    // absolute targets.
    for (const auto& [source, part] : rels)
        if (part.changed)
            parts[package.names()[part.index]] = relationshipsXml(part.list);
    return parts;
}

} // namespace

// The rewritten package bytes, or nothing when no part needs changing or the package is not
// understood; AppError for damaged or missing parts passes through.
std::optional<QByteArray> OrcusReadablePackage(const QString& path)
{
    const QString workbookName = QFileInfo(path).fileName();
    try {
        const Package package(path, workbookName);
        const std::map<QString, QByteArray> parts = readableParts(package, workbookName);
        if (parts.empty())
            return std::nullopt;
        return packageBytes(package, parts);
    } catch (const NotFollowed&) {
        return std::nullopt;
    } catch (const XlsxMarkupNotFollowed&) {
        return std::nullopt;
    }
}

// The path liborcus should read: readable.xlsx in tempFolder, overwritten each time, when the
// package was rewritten; otherwise, also when the copy cannot be fully written, the original path.
QString OrcusReadableXlsx(const QString& path, const QString& tempFolder)
{
    const std::optional<QByteArray> bytes = OrcusReadablePackage(path);
    if (!bytes)
        return path;
    QFile copy(QDir(tempFolder).filePath(QStringLiteral("readable.xlsx")));
    if (!copy.open(QIODevice::WriteOnly | QIODevice::Truncate) || copy.write(*bytes) != bytes->size())
        return path;
    return copy.fileName();
}
