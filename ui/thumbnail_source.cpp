#include "ui/thumbnail_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <cerrno>

#include "engine/core/unique_fd.h"

namespace norvane {
namespace {

// The largest entries the cache holds are 1024 pixels on a side.
constexpr int kMostCacheSide = 2048;

// O_NONBLOCK: a pipe under a picture's name must not hang the reader.
constexpr int kOpenFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

QString CacheFolder() {
    QString base = qEnvironmentVariable("XDG_CACHE_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base)) {
        base = QDir::homePath() + QStringLiteral("/.cache");
    }
    return base + QStringLiteral("/thumbnails");
}

// The whole of a small regular file, or nothing.
QByteArray ReadSmallFile(const QByteArray& path, std::int64_t mostBytes) {
    const UniqueFd fd(::open(path.constData(), kOpenFlags));
    struct stat status {};
    if (!fd.valid() || ::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_size > mostBytes) {
        return {};
    }
    QFile file;
    if (!file.open(fd.get(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
        return {};
    }
    return file.read(mostBytes);
}

QImage Fit(QImage image, int side) {
    if (image.isNull() || (image.width() <= side && image.height() <= side)) {
        return image;
    }
    return image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// A cache entry counts only when it was made for this file as it is now:
// its recorded modification time is the file's, and it names the file.
QImage FromCache(const std::string& path, const struct stat& status, int side) {
    const QByteArray uri = ThumbnailUri(path);
    const QString name =
        QString::fromLatin1(QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex()) +
        QStringLiteral(".png");
    const QString folder = CacheFolder();
    const QString sizes[] = {QStringLiteral("large"), QStringLiteral("normal")};
    for (const QString& size : sizes) {
        QByteArray bytes = ReadSmallFile(
            QFile::encodeName(folder + QLatin1Char('/') + size + QLatin1Char('/') + name),
            kMostCacheFileBytes);
        if (bytes.isEmpty()) {
            continue;
        }
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "png");
        const QSize dimensions = reader.size();
        if (!dimensions.isValid() || dimensions.width() > kMostCacheSide ||
            dimensions.height() > kMostCacheSide) {
            continue;
        }
        // The reader's own text keys stop at the first ':', so the entry's
        // keys are read from the decoded image.
        QImage image = reader.read();
        const QString recordedUri = image.text(QStringLiteral("Thumb::URI"));
        if (image.isNull() ||
            image.text(QStringLiteral("Thumb::MTime")) != QString::number(status.st_mtim.tv_sec) ||
            (!recordedUri.isEmpty() && recordedUri.toLatin1() != uri)) {
            continue;
        }
        return Fit(std::move(image), side);
    }
    return {};
}

// Told by the name's extension, as Qt's image plugins name their formats:
// the file's bytes are read only for what should be a picture.
bool IsReadableImageName(const std::string& path) {
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos) {
        return false;
    }
    const QByteArray extension = QByteArray::fromStdString(path.substr(dot + 1)).toLower();
    return !extension.isEmpty() && QImageReader::supportedImageFormats().contains(extension);
}

// Decodes the picture small, refusing what is over the bounds before any
// pixel is decoded. Reading keeps the file's access time (a later sort by
// last access must see it), so a file only its owner may read that way is
// not read at all.
QImage FromImageFile(int fd, const struct stat& status, int side) {
    if (status.st_size > kMostImageFileBytes) {
        return {};
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
        return {};
    }
    QImageReader reader(&file);
    reader.setAutoTransform(true);
    const QSize dimensions = reader.size();
    if (!dimensions.isValid() || dimensions.isEmpty()) {
        return {};
    }
    const bool scalesWhileDecoding = reader.supportsOption(QImageIOHandler::ScaledSize);
    const std::int64_t pixels = std::int64_t{dimensions.width()} * dimensions.height();
    if (pixels > (scalesWhileDecoding ? kMostScaledPixels : kMostWholePixels)) {
        return {};
    }
    if (scalesWhileDecoding && (dimensions.width() > side || dimensions.height() > side)) {
        reader.setScaledSize(dimensions.scaled(side, side, Qt::KeepAspectRatio));
    }
    return Fit(reader.read(), side);
}

}  // namespace

QByteArray ThumbnailUri(const std::string& path) {
    // Escaped as the desktop's own file URIs are, so the key is the one
    // the file managers wrote.
    return QByteArrayLiteral("file://") +
           QByteArray::fromStdString(path).toPercentEncoding("/!*'()&=:@+$,");
}

QImage ReadThumbnail(const std::string& path, int side) {
    if (path.empty() || path.front() != '/' || side <= 0) {
        return {};
    }
    // Looked at before anything is opened for reading: a device or a pipe
    // under a picture's name is never opened.
    const UniqueFd item(::open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat status {};
    if (!item.valid() || ::fstat(item.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return {};
    }
    QImage cached = FromCache(path, status, side);
    if (!cached.isNull() || !IsReadableImageName(path)) {
        return cached;
    }
    const UniqueFd file(::open(path.c_str(), kOpenFlags | O_NOATIME));
    struct stat opened {};
    if (!file.valid() || ::fstat(file.get(), &opened) != 0 || opened.st_dev != status.st_dev ||
        opened.st_ino != status.st_ino) {
        return {};
    }
    return FromImageFile(file.get(), opened, side);
}

}  // namespace norvane
