#pragma once

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace Korvid {

// A vector that takes one pointer until something is added: for the lists that most objects
// of a class leave empty, such as the bone assignments of a vertex. It allocates its storage
// with the first element and keeps it; reading an empty one allocates nothing. Everything it
// allocates, the vector and its elements' storage, comes from a default-made Allocator.
template <class T, class Allocator = std::allocator<T>>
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
        if (!items) {
            HolderAllocator holder;
            Items* made = HolderTraits::allocate(holder, 1);
            HolderTraits::construct(holder, made);
            items.reset(made);
        }
        items->push_back(std::move(value));
    }

private:
    using Items = std::vector<T, Allocator>;
    using HolderAllocator = typename std::allocator_traits<Allocator>::template rebind_alloc<Items>;
    using HolderTraits = std::allocator_traits<HolderAllocator>;

    struct Release {
        void operator()(Items* made) const
        {
            HolderAllocator holder;
            HolderTraits::destroy(holder, made);
            HolderTraits::deallocate(holder, made, 1);
        }
    };

    std::unique_ptr<Items, Release> items;
};

} // namespace Korvid
