#pragma once

#include <QImage>
#include <QList>

#include <mutex>

// The window's thumbnail list: album covers, already scaled, by position. A record's
// thumbIndex and a grid cell's image index name a position here.
//
// Owned by the window program's application object. Thread-safe: the runs append on their
// threads, the window reads while it paints; one mutex, copies handed out (QImage shares its
// pixels, so a copy costs nothing and a reader never sees a changing image).
class ThumbnailList {
public:
    // Appends `image`; answers its position.
    int Append(const QImage &image);
    // The image at `index`; a null image when out of range.
    QImage At(int index) const;
    int Count() const;
    void Clear();

private:
    mutable std::mutex mutex_;
    QList<QImage> images_;
};
