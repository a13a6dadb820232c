/*
 * Wraps a std::vector of raw pointers and pairs changes to its contents with retain or release on
 * the elements. Copies go through retainAll, moves take over the array without touching a count,
 * and both assignments clear the old contents first. Elements must not be null, since they are
 * dereferenced without a check.
 */
#pragma once
// A growable array of Ref pointers in insertion order that owns one reference to each element:
// insertion retains, erasing, clearing and destruction release, a copy retains every element again.
// Index access is unchecked.

#include "engine/base/Ref.h"

#include <cstddef>
#include <type_traits>
#include <utility>
#include <vector>

namespace lumo2d {

template <class T>
class Vector {
    // Checked when the class is instantiated, so the pointed-to type must be complete there for
    // its link to Ref to be seen.
    static_assert(std::is_pointer_v<T> && std::is_convertible_v<T, Ref*>, "Vector holds pointers to Ref types");

public:
    using iterator = typename std::vector<T>::iterator;
    using const_iterator = typename std::vector<T>::const_iterator;

    Vector() = default;
    Vector(const Vector& other) : m_data(other.m_data) { retainAll(); }
    Vector(Vector&& other) noexcept : m_data(std::move(other.m_data)) { other.m_data.clear(); }
    ~Vector() { clear(); }

    Vector& operator=(const Vector& other) {
        if (this != &other) {
            clear();
            m_data = other.m_data;
            retainAll();
        }
        return *this;
    }

    Vector& operator=(Vector&& other) noexcept {
        if (this != &other) {
            clear();
            m_data = std::move(other.m_data);
            other.m_data.clear();
        }
        return *this;
    }

    void reserve(size_t capacity) { m_data.reserve(capacity); }
    size_t capacity() const { return m_data.capacity(); }
    size_t size() const { return m_data.size(); }
    bool empty() const { return m_data.empty(); }

    T operator[](size_t index) const { return m_data[index]; }
    iterator begin() { return m_data.begin(); }
    iterator end() { return m_data.end(); }
    const_iterator begin() const { return m_data.begin(); }
    const_iterator end() const { return m_data.end(); }

    void pushBack(T object) {
        // The array takes the pointer first: if growing it throws, no reference has been taken.
        m_data.push_back(object);
        object->retain();
    }

    // Later elements move down by one, which keeps the insertion order.
    void erase(size_t index) {
        m_data[index]->release();
        m_data.erase(m_data.begin() + static_cast<std::ptrdiff_t>(index));
    }

    void clear() {
        for (T object : m_data) {
            object->release();
        }
        m_data.clear();
    }

private:
    void retainAll() {
        for (T object : m_data) {
            object->retain();
        }
    }

    std::vector<T> m_data;
};

}  // namespace lumo2d
