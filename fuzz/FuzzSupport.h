#pragma once

// What the fuzz targets share: the check that aborts (so that libFuzzer keeps
// the input), bit-exact comparison, and a reader that takes an input apart.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace fuzz {

[[noreturn]] inline void Broken(const char* promise) {
    std::fprintf(stderr, "broken promise: %s\n", promise);
    std::abort();
}

inline void Expect(bool condition, const char* promise) {
    if (!condition) {
        Broken(promise);
    }
}

inline bool SameBits(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// Takes an input apart from the front; past its end every byte reads as 0 and
// every text as empty, so that any input is a complete one.
class InputBytes {
public:
    InputBytes(const std::uint8_t* data, std::size_t size)
        : rest(reinterpret_cast<const char*>(data), size) {}

    bool Empty() const { return rest.empty(); }

    std::uint8_t Byte() {
        if (rest.empty()) {
            return 0;
        }
        const auto byte = static_cast<std::uint8_t>(rest.front());
        rest.remove_prefix(1);
        return byte;
    }

    // A text up to the next `end` byte (which is dropped), or the rest.
    std::string Text(char end = '\0') {
        const std::size_t stop = rest.find(end);
        const std::string text(rest.substr(0, stop));
        rest.remove_prefix(stop == std::string_view::npos ? rest.size() : stop + 1);
        return text;
    }

    // Any double, bit pattern included (the bytes taken as they come, short
    // ones padded with zeros).
    double Double() {
        unsigned char bytes[8] = {};
        for (unsigned char& byte : bytes) {
            byte = Byte();
        }
        double value = 0;
        std::memcpy(&value, bytes, sizeof value);
        return value;
    }

    std::string_view Rest() const { return rest; }

private:
    std::string_view rest;
};

} // namespace fuzz
