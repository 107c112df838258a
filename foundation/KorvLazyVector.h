#pragma once

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace Korvid {

// A vector that takes one pointer until something is added: for the lists that most objects
// of a class leave empty, such as the bone assignments of a vertex. It allocates its storage
// with the first element and keeps it; reading an empty one allocates nothing.
template <class T>
class LazyVector {
public:
    std::size_t size() const { return items ? items->size() : 0; }
    bool empty() const { return size() == 0; }

    T& operator[](std::size_t index) { return (*items)[index]; }
    const T& operator[](std::size_t index) const { return (*items)[index]; }

    T* begin() { return items ? items->data() : nullptr; }
    T* end() { return items ? items->data() + items->size() : nullptr; }
    const T* begin() const { return items ? items->data() : nullptr; }
    const T* end() const { return items ? items->data() + items->size() : nullptr; }

    void push_back(T&& value)
    {
        if (!items)
            items = std::make_unique<std::vector<T>>();
        items->push_back(std::move(value));
    }

private:
    std::unique_ptr<std::vector<T>> items;
};

} // namespace Korvid
