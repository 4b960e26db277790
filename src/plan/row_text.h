// Plan step 6, output: rows put together in place, in room made once beforehand.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

namespace varo {

// Text that rows are written into where they stand: a row takes only the
// bytes it writes, where a string would first fill all the room asked for
// with zeros. Its room is made once and never grows, so that an output
// held for its turn stays within what was made for it.
class RowText {
public:
    // Room for `bytes` in all; what was written goes.
    void Reserve(std::size_t bytes) {
        data_.reset(new char[bytes]);
        capacity_ = bytes;
        size_ = 0;
    }
    void Free() {
        data_.reset();
        capacity_ = size_ = 0;
    }
    void Clear() { size_ = 0; }
    // Only the first `bytes` written stay.
    void Truncate(std::size_t bytes) { size_ = bytes < size_ ? bytes : size_; }

    std::string_view text() const { return {data_.get(), size_}; }
    std::size_t size() const { return size_; }
    std::size_t room() const { return capacity_ - size_; }
    // Where the next bytes go, with room() bytes to write into; Took says
    // how many were written.
    char* end() { return data_.get() + size_; }
    void Took(std::size_t bytes) { size_ += bytes; }

private:
    std::unique_ptr<char[]> data_;
    std::size_t capacity_ = 0;
    std::size_t size_ = 0;
};

}  // namespace varo
