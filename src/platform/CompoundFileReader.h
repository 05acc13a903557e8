#pragma once

#include <QByteArray>
#include <QStringList>

#include <optional>

// Reads one stream out of an OLE2 compound document held in memory (sectors of 512 or 4096
// bytes, streams in the regular chain or in the mini stream). The first stream whose name matches
// one of names (letter case ignored) is returned; nullopt when none does or when the file is not
// a compound document, or is damaged: every sector number, chain and size is checked against the
// file, chains that loop or run short count as damage, and so does a directory entry whose name is
// longer than the 64 bytes an entry holds.
std::optional<QByteArray> ReadCompoundStream(const QByteArray& file, const QStringList& names);
