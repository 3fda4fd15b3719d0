#pragma once

// Temporary files of our own, for writing a file whole: the bytes go to a new file named
// ".gleaner-<16 hex digits>.tmp" in the target's folder, which replaces the target in one
// rename when everything was written. Nobody ever sees half a file under the target's name.
//
// A process killed while writing leaves its temporary file behind. Such leftovers are swept
// (SweepTempFiles) when their folder is used again; the sweep touches only names of exactly
// our own form, and only files no live writer holds: a writer keeps an exclusive flock(2) on
// its temporary file from creation until it is renamed or removed, and the lock goes with the
// writer's process.

#include <QByteArray>
#include <QString>
#include <QStringView>

// True when `fileName` (a name without folder) has the form of our temporary files.
bool IsPartFileName(QStringView fileName);

// Removes from `folder` every regular file whose name IsPartFileName and that no writer holds
// (in this process or another). Answers how many were removed. Sub-folders are not visited.
// Callable from any thread.
int SweepTempFiles(const QString &folder);

// One file written whole. Made, used and destroyed on one thread; not copyable.
class PartFile {
public:
    explicit PartFile(QString target);
    ~PartFile(); // an uncommitted temporary file is removed
    PartFile(const PartFile &) = delete;
    PartFile &operator=(const PartFile &) = delete;

    // Creates the temporary file (permissions 0666 less the umask) and takes its lock. False
    // when it cannot be made (a missing folder, no permission); Error() tells why.
    bool Open();
    // Appends `size` bytes; false (and the temporary file is dropped) on the first failure.
    bool Write(const char *data, qsizetype size);
    // Syncs the data, closes and renames the temporary file over the target (a
    // symbolic link at the target is replaced, never followed). False, with the target left as
    // it was and the temporary file removed, on any failure.
    bool Commit();
    // Drops the temporary file; the target stays as it was.
    void Cancel();

    // errno of the first failure, 0 when there was none.
    int Error() const { return error_; }

private:
    QString target_;
    QByteArray tempPath_;
    int fd_ = -1;
    int error_ = 0;
};
