/*
 * Wraps libzip for backup archives: ZipFiles creates a new archive and adds each file deflated at
 * level 9, ZipOneFile is its one-entry form, and UnzipOneFile opens an archive with consistency
 * checks and copies one entry out in 64 KiB chunks. The archive and entry handles are held by
 * unique_ptr with closers, so a throw on any path discards the archive or closes the entry; only a
 * successful zip_close ends that ownership. Each failure becomes an AppError whose message carries
 * libzip's or Qt's reason.
 */
#include "services/BackupArchive.h"

#include "platform/AppError.h"
#include "services/BackupFolder.h"

#include <QFile>

#include <zip.h>

#include <memory>

namespace {

// Turns a zip_open error code into libzip's message; the error struct is finished only after the
// text has been copied into the QString.
QString zipErrorText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

struct ArchiveCloser {
    // zip_discard frees the archive without writing it, so an archive dropped by an exception is
    // never written out.
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

struct EntryCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

} // namespace

void ZipFiles(const QString& zipPath, const QList<std::pair<QString, QString>>& entries)
{
    int code = 0;
    // ZIP_EXCL makes zip_open fail when zipPath already exists, so an existing archive is never
    // overwritten.
    Archive archive(zip_open(QFile::encodeName(zipPath).constData(), ZIP_CREATE | ZIP_EXCL, &code));
    if (!archive)
        throw AppError(QStringLiteral("无法创建备份文件 %1(%2)").arg(NativePath(zipPath), zipErrorText(code)));
    for (const auto& [entryName, sourceFile] : entries) {
        // Start 0 and length -1 take the whole file; libzip reads it when zip_close writes the
        // archive, so read errors can also surface there.
        zip_source_t* source = zip_source_file(archive.get(), QFile::encodeName(sourceFile).constData(), 0, -1);
        if (!source)
            throw AppError(QStringLiteral("无法读取 %1(%2)").arg(NativePath(sourceFile), QString::fromUtf8(zip_strerror(archive.get()))));
        const zip_int64_t index = zip_file_add(archive.get(), entryName.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            // A source that zip_file_add did not take is still ours, so it is freed before
            // throwing.
            zip_source_free(source);
            throw AppError(QStringLiteral("无法写入备份文件(%1)").arg(QString::fromUtf8(zip_strerror(archive.get()))));
        }
        // Level 9 asks for the smallest deflated entry.
        zip_set_file_compression(archive.get(), zip_uint64_t(index), ZIP_CM_DEFLATE, 9);
    }
    // zip_close writes the archive; on failure the archive stays ours to discard.
    if (zip_close(archive.get()) != 0)
        throw AppError(QStringLiteral("无法写入备份文件 %1(%2)").arg(NativePath(zipPath), QString::fromUtf8(zip_strerror(archive.get()))));
    // A successful zip_close has already freed the handle, so release keeps the closer from
    // discarding it a second time.
    archive.release();
}

void ZipOneFile(const QString& zipPath, const QString& entryName, const QString& sourceFile)
{
    ZipFiles(zipPath, {{entryName, sourceFile}});
}

void UnzipOneFile(const QString& zipPath, const QString& entryName, const QString& targetFile)
{
    int code = 0;
    // ZIP_CHECKCONS has libzip check the archive's structure while opening, so a truncated or
    // altered file fails here rather than midway through the copy.
    Archive archive(zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
    if (!archive)
        throw AppError(QStringLiteral("不是有效的备份文件(%1)").arg(zipErrorText(code)));
    const zip_int64_t index = zip_name_locate(archive.get(), entryName.toUtf8().constData(), 0);
    if (index < 0)
        throw AppError(QStringLiteral("不是本系统的备份文件：压缩包中没有 %1").arg(entryName));
    std::unique_ptr<zip_file_t, EntryCloser> entry(zip_fopen_index(archive.get(), zip_uint64_t(index), 0));
    if (!entry)
        throw AppError(QStringLiteral("备份文件已损坏(%1)").arg(QString::fromUtf8(zip_strerror(archive.get()))));

    // Any old target is removed before the new file is opened for writing.
    QFile::remove(targetFile);
    QFile out(targetFile);
    if (!out.open(QIODevice::WriteOnly))
        throw AppError(QStringLiteral("无法写入 %1(%2)").arg(NativePath(targetFile), out.errorString()));
    // The buffer is left uninitialized because only the bytes each read fills are written out.
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    for (;;) {
        const zip_int64_t n = zip_fread(entry.get(), buffer.data(), zip_uint64_t(buffer.size()));
        if (n < 0)   // also a checksum that does not match at the end of the entry
            throw AppError(QStringLiteral("备份文件已损坏(%1)").arg(QString::fromUtf8(zip_file_strerror(entry.get()))));
        if (n == 0)
            break;
        // Only the n bytes just read are written; a short write throws with QFile's reason.
        if (out.write(buffer.constData(), n) != n)
            throw AppError(QStringLiteral("无法写入 %1(%2)").arg(NativePath(targetFile), out.errorString()));
    }
    // The flush pushes QFile's buffer to disk so a late write error is reported here; the file
    // closes when out leaves scope.
    if (!out.flush())
        throw AppError(QStringLiteral("无法写入 %1(%2)").arg(NativePath(targetFile), out.errorString()));
}
