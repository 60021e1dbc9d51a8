#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace platform::sim {

// JSON text written straight from the machine's own structures, in the layout of nlohmann's
// dump with an indent of one blank per level, sorted keys, UTF-8 kept and bad bytes replaced:
// the machine file reads the same whichever way it was written. Appends to the end of a string
// kept by the caller, piece by piece without std::string's checks on every character, which would
// cost more than the copying.
class JsonText {
public:
    // Appends to target; the text is there once finish() was called.
    explicit JsonText(std::string& target) : target_(target), length_(target.size()) {}
    // Writes into target from its start, leaving the string as long as it is (or longer): the
    // text is its first length() characters.
    JsonText(std::string& target, std::size_t start) : target_(target), length_(start) {}

    void put(char c)
    {
        reserve(1);
        target_[length_++] = c;
    }
    void append(std::string_view text)
    {
        reserve(text.size());
        std::memcpy(&target_[length_], text.data(), text.size());
        length_ += text.size();
    }
    void string(std::string_view text);
    void number(unsigned long long number);
    // A line break and the indentation of that level, after a comma when asked.
    void newline(std::size_t level, bool comma = false);
    // A value as nlohmann writes it, placed at that level.
    void nested(const nlohmann::json& value, std::size_t level);

    void finish() { target_.resize(length_); }
    std::size_t length() const { return length_; }

private:
    void reserve(std::size_t more)
    {
        if (length_ + more > target_.size())
            grow(more);
    }
    void grow(std::size_t more);

    std::string& target_;
    std::size_t length_;
};

}  // namespace platform::sim
