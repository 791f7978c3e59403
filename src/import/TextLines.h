#pragma once

#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

// The lines of one text, as views into that text, which they own: a file's
// bytes are held once, and each line costs one offset beside them. Every
// reader takes its file's lines in this form; a view stays valid as long as
// the TextLines it came from.
class TextLines {
public:
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::string_view;

        const_iterator() = default;
        std::string_view operator*() const { return (*lines_)[index_]; }
        const_iterator& operator++() {
            ++index_;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++index_;
            return before;
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) {
            return a.index_ == b.index_;
        }

    private:
        friend class TextLines;
        const_iterator(const TextLines* lines, std::size_t index) : lines_(lines), index_(index) {}
        const TextLines* lines_ = nullptr;
        std::size_t index_ = 0;
    };
    using iterator = const_iterator;
    using value_type = std::string_view;
    using size_type = std::size_t;

    TextLines() = default;
    // Exactly these lines, whatever characters they hold (made for tests and
    // for lines built in memory).
    TextLines(const std::vector<std::string>& lines); // NOLINT(google-explicit-constructor)

    std::size_t size() const { return ends_.size(); }
    bool empty() const { return ends_.empty(); }
    std::string_view operator[](std::size_t i) const {
        const std::size_t start = i == 0 ? first_ : NextStart(ends_[i - 1]);
        return std::string_view(text_).substr(start, ends_[i] - start);
    }
    std::string_view front() const { return (*this)[0]; }
    std::string_view back() const { return (*this)[size() - 1]; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

    friend bool operator==(const TextLines& a, const TextLines& b);

private:
    friend TextLines SplitTextLines(std::string bytes);

    // Where the line after the one ending at `end` starts: past its break,
    // CR LF, LF or CR.
    std::size_t NextStart(std::size_t end) const {
        return end + (text_[end] == '\r' && end + 1 < limit_ && text_[end + 1] == '\n' ? 2 : 1);
    }

    std::string text_;
    std::size_t first_ = 0;         // where the first line starts
    std::size_t limit_ = 0;         // where the text ends (a NUL ends it early)
    std::vector<std::size_t> ends_; // one past each line's last character
};

// The text of a file as lines: a byte-order mark selects UTF-8 or UTF-16 (LE/BE)
// and is skipped (UTF-16 is turned into UTF-8); without one the bytes are taken
// as they are, and kept in place. Lines end at CR LF, LF or CR; a break at the
// very end starts no further line; a NUL character ends the text.
TextLines SplitTextLines(std::string bytes);
