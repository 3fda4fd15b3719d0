#include "net/PartFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr QStringView kPrefix = u".gleaner-";
constexpr QStringView kSuffix = u".tmp";
constexpr int kHexDigits = 16;

bool SameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

bool IsPartFileName(QStringView fileName)
{
    if (fileName.size() != kPrefix.size() + kHexDigits + kSuffix.size() ||
        !fileName.startsWith(kPrefix) || !fileName.endsWith(kSuffix))
        return false;
    for (const QChar c : fileName.mid(kPrefix.size(), kHexDigits)) {
        const char16_t u = c.unicode();
        if (!((u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f')))
            return false;
    }
    return true;
}

int SweepTempFiles(const QString &folder)
{
    if (folder.isEmpty())
        return 0;
    const QByteArray path = QFile::encodeName(folder);
    const int dirFd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return 0;
    DIR *dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return 0;
    }
    int removed = 0;
    while (const dirent *entry = ::readdir(dir)) {
        if (!IsPartFileName(QFile::decodeName(entry->d_name)))
            continue;
        // Open without following a link, lock without waiting: a live writer holds its lock.
        const int fd =
            ::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat opened {};
        struct stat named {};
        if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::fstatat(dirFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            SameFile(opened, named) && ::unlinkat(dirFd, entry->d_name, 0) == 0)
            ++removed;
        ::close(fd);
    }
    ::closedir(dir);
    return removed;
}

PartFile::PartFile(QString target) : target_(std::move(target)) {}

PartFile::~PartFile()
{
    Cancel();
}

bool PartFile::Open()
{
    if (fd_ >= 0)
        return true;
    if (target_.isEmpty() || target_.endsWith(QLatin1Char('/')) || target_.contains(QChar(0))) {
        error_ = EINVAL;
        return false;
    }
    const QString folder = QFileInfo(target_).path();
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString name = kPrefix.toString() +
                             QStringLiteral("%1").arg(QRandomGenerator::global()->generate64(),
                                                      kHexDigits, 16, QLatin1Char('0')) +
                             kSuffix.toString();
        const QByteArray temp = QFile::encodeName(folder + QLatin1Char('/') + name);
        const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            error_ = errno;
            return false;
        }
        // A sweep may have taken the file between its creation and the lock: the name must
        // still be this file once the lock is held. A file system without flock gives no lock;
        // the sweep, which needs one too, then never removes anything there.
        struct stat opened {};
        struct stat named {};
        (void)::flock(fd, LOCK_EX);
        if (::fstat(fd, &opened) != 0 || ::lstat(temp.constData(), &named) != 0 ||
            !SameFile(opened, named)) {
            ::close(fd);
            continue;
        }
        fd_ = fd;
        tempPath_ = temp;
        return true;
    }
    error_ = EEXIST;
    return false;
}

bool PartFile::Write(const char *data, qsizetype size)
{
    if (fd_ < 0)
        return false;
    while (size > 0) {
        const ssize_t written = ::write(fd_, data, static_cast<size_t>(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            error_ = errno;
            Cancel();
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

bool PartFile::Commit()
{
    if (fd_ < 0)
        return false;
    if (::fdatasync(fd_) != 0) {
        error_ = errno;
        Cancel();
        return false;
    }
    // The rename happens under the lock, so a sweep never sees the file unlocked by its name.
    const QByteArray target = QFile::encodeName(target_);
    if (::rename(tempPath_.constData(), target.constData()) != 0) {
        error_ = errno;
        Cancel();
        return false;
    }
    const int fd = fd_;
    fd_ = -1;
    tempPath_.clear();
    if (::close(fd) != 0 && errno != EINTR) {
        // The data may not have reached the disk; the rename has happened all the same.
        error_ = errno;
        return false;
    }
    return true;
}

void PartFile::Cancel()
{
    if (fd_ < 0)
        return;
    ::unlink(tempPath_.constData());
    ::close(fd_);
    fd_ = -1;
    tempPath_.clear();
}
