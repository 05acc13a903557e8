#include "platform/CompoundFileReader.h"

#include <QtEndian>

#include <limits>
#include <vector>

namespace {

constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kMiniStreamCutoff = 4096;
constexpr quint32 kMiniSectorSize = 64;
constexpr quint32 kHeaderDifatEntries = 109;
constexpr quint32 kDirectoryEntrySize = 128;
constexpr quint16 kMaxNameBytes = 64;
constexpr quint64 kWholeChain = std::numeric_limits<quint64>::max();

quint16 U16(const QByteArray& bytes, qsizetype at) { return qFromLittleEndian<quint16>(bytes.constData() + at); }
quint32 U32(const QByteArray& bytes, qsizetype at) { return qFromLittleEndian<quint32>(bytes.constData() + at); }

// Sector ids of one table (FAT or mini FAT) as read from its sectors.
using Table = std::vector<quint32>;

// Follows a chain through table; unit n lives at storage[base + n * unit]. Stops at the end of the
// chain, or once size bytes are in. A chain that comes back to a unit it has been through is
// damage, even when it has its size by then: FreeXL follows such a loop and frees what it does not
// own (found by the fuzz run).
std::optional<QByteArray> ReadChain(const QByteArray& storage, qsizetype base, quint32 unit, const Table& table,
                                    quint32 start, quint64 size)
{
    QByteArray out;
    quint32 id = start;
    std::vector<bool> visited(table.size());
    while (id != kEndOfChain && quint64(out.size()) < size) {
        if (id >= table.size() || visited[id])
            return std::nullopt;
        visited[id] = true;
        const qint64 at = qint64(base) + qint64(id) * unit;
        if (at >= storage.size())
            return std::nullopt;
        out.append(storage.constData() + at, qMin<qint64>(unit, storage.size() - at));
        id = table[id];
    }
    if (size != kWholeChain) {
        if (quint64(out.size()) < size)
            return std::nullopt;
        out.truncate(qsizetype(size));
    }
    return out;
}

void AppendIds(Table& table, const QByteArray& bytes)
{
    for (qsizetype at = 0; at + 4 <= bytes.size(); at += 4)
        table.push_back(U32(bytes, at));
}

}  // namespace

std::optional<QByteArray> ReadCompoundStream(const QByteArray& file, const QStringList& names)
{
    if (file.size() < 512 || !file.startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1")))
        return std::nullopt;
    const quint16 shift = U16(file, 30);
    if (shift != 9 && shift != 12)
        return std::nullopt;
    const quint32 sectorSize = 1u << shift;
    const quint32 idsPerSector = sectorSize / 4;
    const quint64 sectorCount = (quint64(file.size()) + sectorSize - 1) / sectorSize - 1;  // the header takes one
    auto sectorAt = [&](quint32 id) -> std::optional<QByteArray> {
        const qint64 at = (qint64(id) + 1) * sectorSize;
        if (id >= sectorCount || at + sectorSize > file.size())
            return std::nullopt;
        return file.mid(at, sectorSize);
    };

    // The FAT's own sectors: 109 listed in the header, the rest in the DIFAT chain.
    const quint32 fatSectors = U32(file, 44);
    if (fatSectors > sectorCount)
        return std::nullopt;
    std::vector<quint32> fatIds;
    for (quint32 i = 0; i < qMin(fatSectors, kHeaderDifatEntries); ++i)
        fatIds.push_back(U32(file, 76 + 4 * qsizetype(i)));
    quint32 difat = U32(file, 68);
    for (quint64 hops = 0; fatIds.size() < fatSectors; ++hops) {
        const auto sector = hops < sectorCount ? sectorAt(difat) : std::nullopt;
        if (!sector)
            return std::nullopt;
        for (quint32 i = 0; i + 1 < idsPerSector && fatIds.size() < fatSectors; ++i)
            fatIds.push_back(U32(*sector, 4 * qsizetype(i)));
        difat = U32(*sector, 4 * qsizetype(idsPerSector - 1));
    }
    Table fat;
    fat.reserve(fatIds.size() * idsPerSector);
    for (const quint32 id : fatIds) {
        const auto sector = sectorAt(id);
        if (!sector)
            return std::nullopt;
        AppendIds(fat, *sector);
    }

    const auto directory = ReadChain(file, sectorSize, sectorSize, fat, U32(file, 48), kWholeChain);
    if (!directory || directory->size() < qsizetype(kDirectoryEntrySize))
        return std::nullopt;
    // A name is at most 31 characters and its zero (64 bytes) in every entry, unused ones included;
    // a longer one is damage. FreeXL trusts this length and reads that many bytes from its
    // 4 KB copy of the directory sector, so such a file must not reach it (found by the fuzz run).
    for (qsizetype at = 0; at + qsizetype(kDirectoryEntrySize) <= directory->size(); at += kDirectoryEntrySize) {
        if (U16(*directory, at + 64) > kMaxNameBytes)
            return std::nullopt;
    }
    for (qsizetype at = 0; at + qsizetype(kDirectoryEntrySize) <= directory->size(); at += kDirectoryEntrySize) {
        if (directory->at(at + 66) != 2)  // a stream
            continue;
        const quint16 nameBytes = U16(*directory, at + 64);
        if (nameBytes < 2 || nameBytes % 2)
            continue;
        QString name;
        for (qsizetype i = 0; i + 2 < nameBytes; i += 2)
            name.append(QChar(U16(*directory, at + i)));
        if (!names.contains(name, Qt::CaseInsensitive))
            continue;
        const quint32 start = U32(*directory, at + 116);
        const quint32 size = U32(*directory, at + 120);
        if (size >= kMiniStreamCutoff)
            return ReadChain(file, sectorSize, sectorSize, fat, start, size);

        // A short stream lives in the mini stream, which is the root entry's chain.
        const auto miniStream = ReadChain(file, sectorSize, sectorSize, fat, U32(*directory, 116),
                                          U32(*directory, 120));
        const auto miniFatBytes = ReadChain(file, sectorSize, sectorSize, fat, U32(file, 60), kWholeChain);
        if (!miniStream || !miniFatBytes)
            return std::nullopt;
        Table miniFat;
        AppendIds(miniFat, *miniFatBytes);
        return ReadChain(*miniStream, 0, kMiniSectorSize, miniFat, start, size);
    }
    return std::nullopt;
}
