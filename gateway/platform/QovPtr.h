#pragma once
// Ownership of an object made by the protocol library: released with its own Delete when
// the holder goes out of scope, never with the caller's delete.

#include <memory>

namespace korvel {

template <typename T>
struct QovDeleter {
    void operator()(T* object) const
    {
        if (object)
            object->Delete();
    }
};

template <typename T>
using QovPtr = std::unique_ptr<T, QovDeleter<T>>;

}  // namespace korvel
