/*
 * Holds a file's text as one string with the end offset of each line, bounded by first_ and
 * limit_. SplitTextLines builds it from raw bytes, skipping a UTF-8 BOM, converting UTF-16 with a
 * BOM to UTF-8, and stopping at the first NUL. The constructor from separate strings joins them
 * with '\n', so both paths give the same layout.
 */
#include "import/TextLines.h"

#include <algorithm>

namespace {

// One to four bytes by code point range: U+00E9 gives 0xC0|3 = C3 and 0x80|0x29 = A9.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD, a trailing odd byte is dropped.
std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
    std::string out;
    out.reserve(bytes.size() / 2);
    const std::size_t units = bytes.size() / 2;
    auto unit = [&](std::size_t i) -> char32_t {
        const auto b0 = static_cast<unsigned char>(bytes[2 * i]);
        const auto b1 = static_cast<unsigned char>(bytes[2 * i + 1]);
        // Each UTF-16 unit is two bytes, ordered as the BOM said.
        return bigEndian ? (char32_t(b0) << 8 | b1) : (char32_t(b1) << 8 | b0);
    };
    for (std::size_t i = 0; i < units; ++i) {
        char32_t c = unit(i);
        // A high surrogate followed by a low one combines: D83D DE00 gives 0x10000 + (0x3D << 10)
        // + 0x200 = 0x1F600. A high surrogate in the last unit falls to the branch below and
        // becomes U+FFFD.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units) {
            const char32_t low = unit(i + 1);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            } else {
                c = 0xFFFD;
            }
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        AppendUtf8(out, c);
    }
    return out;
}

} // namespace

// Each end is the offset just past a line's text; '\n' goes between lines, never after the last.
TextLines::TextLines(const std::vector<std::string>& lines) {
    std::size_t bytes = 0;
    for (const std::string& line : lines) {
        bytes += line.size() + 1;
    }
    text_.reserve(bytes);
    ends_.reserve(lines.size());
    for (const std::string& line : lines) {
        if (!ends_.empty()) {
            text_ += '\n';
        }
        text_ += line;
        ends_.push_back(text_.size());
    }
    limit_ = text_.size();
}

bool operator==(const TextLines& a, const TextLines& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

TextLines SplitTextLines(std::string bytes) {
    TextLines lines;
    std::string& text = lines.text_;
    text = std::move(bytes);
    std::size_t first = 0;
    // A UTF-8 BOM is skipped by offset without copying; UTF-16 is converted with its BOM dropped,
    // so first stays 0.
    if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        first = 3;
    } else if (text.size() >= 2 &&
               (text.compare(0, 2, "\xFF\xFE") == 0 || text.compare(0, 2, "\xFE\xFF") == 0)) {
        const bool bigEndian = text[0] == '\xFE';
        text = Utf16ToUtf8(std::string_view(text).substr(2), bigEndian);
    }
    // Text past the first NUL is ignored.
    std::size_t limit = text.find('\0', first);
    if (limit == std::string::npos) {
        limit = text.size();
    }
    lines.first_ = first;
    lines.limit_ = limit;
    // Counting the breaks first lets the offsets be stored without the vector
    // growing (and copying) on the way.
    std::size_t breaks = 0;
    for (std::size_t k = first; k < limit; ++k) {
        // "\r\n" counts once, at its '\n'; a lone '\r' counts too: "a\r\nb\rc" has 2 breaks and 3
        // lines.
        if (text[k] == '\n' || (text[k] == '\r' && (k + 1 == limit || text[k + 1] != '\n'))) {
            ++breaks;
        }
    }
    lines.ends_.reserve(breaks + 1);
    std::size_t start = first;
    std::size_t i = first;
    while (i < limit) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            // The end is the break's position, and "\r\n" is stepped over as one break.
            lines.ends_.push_back(i);
            i += (c == '\r' && i + 1 < limit && text[i + 1] == '\n') ? 2 : 1;
            start = i;
        } else {
            ++i;
        }
    }
    // A last line without a break is still kept; a trailing break adds no empty line, so "a\n"
    // holds one line.
    if (start < limit) {
        lines.ends_.push_back(limit);
    }
    return lines;
}
