#pragma once

#include "base/DescribedError.h"

#include <QString>

#include <optional>

namespace tolvan {

// A failure to put an item into the trash: the item stays where it was. The description is the system's sentence.
class TrashError : public DescribedError {
public:
    explicit TrashError(QString description)
        : DescribedError(std::move(description)) {}
};

// The desktop's trash, as the freedesktop trash specification lays it out: files/ and info/ in the home trash when
// the item lies on the data home's file system, else in the trash folder of the item's volume. A trashed name is
// shortened where the file system's name limit needs it (its info file keeps the whole original path), and a name
// that cannot be stored fails at once instead of being retried. Called from any thread; the standard
// implementation keeps no state.
class Trash {
public:
    virtual ~Trash() = default;

    // Moves the item at the absolute path into the trash; a symbolic link goes itself, its target stays. Answers
    // the item's path inside the trash, or nothing when the system reports none; throws TrashError when the item
    // was not moved.
    virtual std::optional<QString> moveToTrash(const QString& path) = 0;

    // The system's trash.
    static Trash& system();
};

} // namespace tolvan
