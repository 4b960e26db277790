// Plan step 1, bytes in: UTF-16 plans converted to UTF-8 on their way in, other plans passed on.
#include "plan/encoding.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace varo {
namespace {

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool IsHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// UTF-16 units to UTF-8, a pair split between two reads joined.
class Utf16Decoder {
public:
    explicit Utf16Decoder(bool big_endian) : big_endian_(big_endian) {}

    void Decode(const unsigned char* bytes, std::size_t size, std::string& out) {
        for (std::size_t i = 0; i < size; ++i) {
            if (!has_odd_) {
                odd_ = bytes[i];
                has_odd_ = true;
                continue;
            }
            has_odd_ = false;
            Unit(big_endian_ ? (char32_t{odd_} << 8 | bytes[i]) : (char32_t{bytes[i]} << 8 | odd_), out);
        }
    }

    // False when the input ended inside a unit.
    bool Finish(std::string& out) {
        if (high_ != 0) AppendUtf8(out, std::exchange(high_, 0));
        return !has_odd_;
    }

private:
    void Unit(char32_t unit, std::string& out) {
        if (high_ != 0 && IsLowSurrogate(unit)) {
            AppendUtf8(out, 0x10000 + ((high_ - 0xD800) << 10) + (unit - 0xDC00));
            high_ = 0;
            return;
        }
        // A lone surrogate is written as it is, which UTF-8 does not allow.
        if (high_ != 0) AppendUtf8(out, std::exchange(high_, 0));
        if (IsHighSurrogate(unit)) high_ = unit;
        else AppendUtf8(out, unit);
    }

    bool big_endian_;
    unsigned char odd_ = 0;
    bool has_odd_ = false;
    char32_t high_ = 0;
};

class Utf8Source {
public:
    Utf8Source(ByteSource source, bool* marked) : source_(std::move(source)), marked_(marked) {}

    long Read(char* buffer, std::size_t size) {
        if (!looked_) LookAtStart();
        if (out_at_ == out_.size() && decoder_ != nullptr && !ended_) Convert();
        if (out_at_ < out_.size()) {
            const std::size_t n = std::min(size, out_.size() - out_at_);
            std::memcpy(buffer, out_.data() + out_at_, n);
            out_at_ += n;
            return static_cast<long>(n);
        }
        if (ended_) {
            if (failure_ == 0) return 0;
            errno = failure_;
            return -1;
        }
        return source_(buffer, size);
    }

private:
    // Reads the source into raw; false at its end, failure_ set where it failed.
    bool ReadRaw(char* into, std::size_t size, long& n) {
        n = source_(into, size);
        if (n > 0) return true;
        ended_ = true;
        if (n < 0) failure_ = errno != 0 ? errno : EIO;
        return false;
    }

    // The first bytes, enough to tell a byte-order mark.
    void LookAtStart() {
        looked_ = true;
        char head[3];
        std::size_t got = 0;
        long n = 0;
        while (got < sizeof head && ReadRaw(head + got, sizeof head - got, n)) got += static_cast<std::size_t>(n);
        const auto* bytes = reinterpret_cast<const unsigned char*>(head);
        std::size_t skip = 0;
        if (got >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
            skip = 3;
        } else if (got >= 2 && ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF))) {
            decoder_ = std::make_unique<Utf16Decoder>(bytes[0] == 0xFE);
            skip = 2;
        }
        if (marked_ != nullptr) *marked_ = skip > 0;
        if (decoder_ != nullptr) {
            decoder_->Decode(bytes + skip, got - skip, out_);
            if (ended_) Finish();
        } else {
            out_.assign(head + skip, got - skip);
        }
    }

    void Convert() {
        raw_.resize(kRawBytes);
        out_.clear();
        out_at_ = 0;
        long n = 0;
        // A read may bring a single byte: read on until a character comes out.
        while (out_.empty() && ReadRaw(raw_.data(), raw_.size(), n))
            decoder_->Decode(reinterpret_cast<const unsigned char*>(raw_.data()), static_cast<std::size_t>(n), out_);
        if (ended_) Finish();
    }

    void Finish() {
        if (!decoder_->Finish(out_) && failure_ == 0) failure_ = EILSEQ;
    }

    static constexpr std::size_t kRawBytes = 64 * 1024;
    ByteSource source_;
    bool* marked_;
    bool looked_ = false, ended_ = false;
    int failure_ = 0;
    std::unique_ptr<Utf16Decoder> decoder_;
    std::vector<char> raw_;
    std::string out_;  // converted, or the first bytes looked at
    std::size_t out_at_ = 0;
};

}  // namespace

ByteSource AsUtf8(ByteSource source, bool* marked) {
    auto state = std::make_shared<Utf8Source>(std::move(source), marked);
    return [state](char* buffer, std::size_t size) { return state->Read(buffer, size); };
}

}  // namespace varo
