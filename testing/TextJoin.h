#pragma once

#include <string>
#include <string_view>
#include <type_traits>

namespace VRDX::Testing {

/*
===============================================================================

    join

    A text made of parts appended in order: texts, single characters and
    numbers (written as std::to_string writes them). Tests make their names
    with it rather than with std::string's operator+ on a literal and a
    temporary ("g" + std::to_string(3)), which inserts in front of the
    temporary, a path g++ 12's -Wrestrict mistakes for an overlapping copy
    in optimised builds.

        join("g", 3, ".vrdx")               // "g3.vrdx"
        join("(", line, ") : ", message)

===============================================================================
*/
inline void appendPart(std::string& text, std::string_view part) {
    text.append(part.data(), part.size());
}

inline void appendPart(std::string& text, char c) {
    text.push_back(c);
}

template <typename Number, typename = std::enable_if_t<std::is_arithmetic_v<Number> && !std::is_same_v<Number, char>>>
void appendPart(std::string& text, Number value) {
    text += std::to_string(value);
}

// An enumerator is written as its number, never taken for a character.
template <typename Enum, typename = std::enable_if_t<std::is_enum_v<Enum>>, typename = void>
void appendPart(std::string& text, Enum value) {
    text += std::to_string(static_cast<long long>(value));
}

template <typename... Parts>
std::string join(const Parts&... parts) {
    std::string text;
    (appendPart(text, parts), ...);
    return text;
}

} // namespace VRDX::Testing
