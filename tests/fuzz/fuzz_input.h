// fuzz_input.h
// Reads typed values from a fuzzer's byte string; past the end every value is 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace plexo_fuzz {

// A forward-only cursor over bytes the caller owns and must keep alive. Reads depend on their
// order, since each starts where the last one stopped.
class input {
public:
    input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool empty() const { return pos_ >= size_; }
    size_t left() const { return pos_ < size_ ? size_ - pos_ : 0; }

    // T must be trivially copyable. A short tail fills only the leading bytes of the value and the
    // rest stay 0.
    template <class T> T take() {
        T v{};
        size_t n = sizeof(T) < left() ? sizeof(T) : left();
        if (n) std::memcpy(&v, data_ + pos_, n);
        pos_ += n;
        return v;
    }
    uint32_t below(uint32_t m) { return m ? take<uint32_t>() % m : 0; }
    // Both ends are included: in_range(-20, 120) draws from 141 values, and exhausted input gives
    // lo.
    int32_t in_range(int32_t lo, int32_t hi) {
        return lo + static_cast<int32_t>(below(static_cast<uint32_t>(hi - lo + 1)));
    }
    std::string bytes(size_t n) {
        if (n > left()) n = left();
        std::string s(reinterpret_cast<const char*>(data_ + pos_), n);
        pos_ += n;
        return s;
    }
    std::string rest() { return bytes(left()); }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

}  // namespace plexo_fuzz
