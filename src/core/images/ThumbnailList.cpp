/*
 * Guards a shared list of scaled covers with one mutex, so the runs' appends and the window's
 * reads never overlap.
 */
#include "images/ThumbnailList.h"

int ThumbnailList::Append(const QImage &image)
{
    std::lock_guard lock(mutex_);
    images_.append(image);
    // The position is taken under the same lock as the append, so concurrent appends each get
    // their own image's index.
    return static_cast<int>(images_.size() - 1);
}

QImage ThumbnailList::At(int index) const
{
    std::lock_guard lock(mutex_);
    if (index < 0 || index >= images_.size())
        return {};
    return images_.at(index);
}

int ThumbnailList::Count() const
{
    std::lock_guard lock(mutex_);
    return static_cast<int>(images_.size());
}

void ThumbnailList::Clear()
{
    std::lock_guard lock(mutex_);
    images_.clear();
}
