/*
 * Splits Cg source text into tokens in one left-to-right pass and provides small text helpers for
 * error lines, upper-casing and semantics. Each token carries its line, its column and the white
 * space before it, so later steps can work with the layout without rescanning. Failures produce
 * one formatted line in the listing and stop the scan at the first problem. Characters are
 * classified by plain ASCII ranges, so results don't depend on the locale.
 */
#include <cstring>

#include "platform/cg/PCgLite.h"

namespace VRDX::CgLite {

namespace {

bool isIdentifierStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isIdentifierPart(char c) {
    return isIdentifierStart(c) || isDigit(c);
}

// The two-character operators; any other punctuation is one character.
const char* const PAIRS[] = {"++", "--", "+=", "-=", "*=", "/=", "%=", "==", "!=", "<=", ">=",
                             "&&", "||", "<<", ">>", "&=", "|=", "^=", "::"};
const char SINGLES[] = "+-*/%=<>!&|^~?:;,.(){}[]";

} // namespace

std::string formatError(uint32_t line, const std::string& message) {
    std::string text = "(";
    text += std::to_string(line);
    text += ") : error: ";
    text += message;
    text += "\n";
    return text;
}

std::string toUpper(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') {
            c = (char)(c - 'a' + 'A');
        }
    }
    return upper;
}

// Splits trailing digits off a semantic: "TEXCOORD12" gives "TEXCOORD", index 12, numbered true.
// "COLOR" and "ATTR123" come back whole with index 0 and numbered false. The result is a view into
// the caller's characters, so they must outlive it.
std::string_view splitSemantic(std::string_view semantic, uint32_t* index, bool* numbered) {
    size_t digits = semantic.size();
    while (digits > 0 && isDigit(semantic[digits - 1])) {
        digits--;
    }
    *index = 0;
    *numbered = digits < semantic.size();
    // At most two digits count: a longer run is no index of any resource.
    if (*numbered && semantic.size() - digits <= 2) {
        for (size_t i = digits; i < semantic.size(); i++) {
            *index = *index * 10 + (uint32_t)(semantic[i] - '0');
        }
        return semantic.substr(0, digits);
    }
    *numbered = false;
    return semantic;
}

// Returns true with an end token last, even for empty text. On failure the listing holds the
// error; tokens found before a bad character remain in the vector, so callers must check the
// result first.
bool tokenize(std::string_view text, std::vector<PToken>* tokens, std::string* listing) {
    if (text.size() > MAX_SOURCE_BYTES) {
        *listing = formatError(0, std::string("program text larger than ")
                                      .append(std::to_string(MAX_SOURCE_BYTES))
                                      .append(" bytes"));
        return false;
    }
    tokens->clear();
    uint32_t line = 1;
    uint32_t newlines = 0;
    bool space = false;
    bool lineStart = true; // only white space since the last newline: a '#' starts a directive
    size_t lineBegin = 0;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\n') {
            line++;
            newlines++;
            lineStart = true;
            i++;
            lineBegin = i;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
            space = true;
            i++;
            continue;
        }
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            while (i < text.size() && text[i] != '\n') {
                i++;
            }
            // The newline is left for the main loop to count, and the comment separates its
            // neighbours like a space.
            space = true;
            continue;
        }
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            const size_t end = text.find("*/", i + 2);
            if (end == std::string_view::npos) {
                *listing = formatError(line, "comment not closed");
                return false;
            }
            for (size_t k = i; k < end; k++) {
                if (text[k] == '\n') {
                    line++;
                    newlines++;
                    // A directive may therefore follow a comment that ends on a later line.
                    lineStart = true;
                    lineBegin = k + 1;
                }
            }
            i = end + 2;
            space = true;
            continue;
        }
        PToken token;
        token.line = line;
        token.newlinesBefore = newlines;
        token.spaceBefore = space;
        // Counted in bytes from 0; a tab is one column.
        token.column = (uint32_t)(i - lineBegin);
        const size_t start = i;
        if (c == '#') {
            if (!lineStart) {
                *listing = formatError(line, "'#' inside a line");
                return false;
            }
            // To the end of the line, through backslash continuations; the newline stays outside.
            while (i < text.size() && text[i] != '\n') {
                if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\n') {
                    line++;
                    i++;
                }
                i++;
            }
            token.kind = TOKEN_DIRECTIVE;
        } else if (isIdentifierStart(c)) {
            while (i < text.size() && isIdentifierPart(text[i])) {
                i++;
            }
            token.kind = TOKEN_IDENTIFIER;
        } else if (isDigit(c) || (c == '.' && i + 1 < text.size() && isDigit(text[i + 1]))) {
            // Digits, letters (hex digits, exponent, suffix), '.' and an exponent's sign.
            while (i < text.size()) {
                const char d = text[i];
                // "1e+5" is one token, but in "0x1E+5" the E is a hex digit, so the plus ends the
                // number. At the first character d is a digit or '.', so text[i - 1] is never read
                // before the token.
                const bool sign = (d == '+' || d == '-') && (text[i - 1] == 'e' || text[i - 1] == 'E') &&
                                  !(i - start >= 2 && (text[start + 1] == 'x' || text[start + 1] == 'X'));
                if (!isIdentifierPart(d) && d != '.' && !sign) {
                    break;
                }
                i++;
            }
            token.kind = TOKEN_NUMBER;
        } else {
            token.kind = TOKEN_PUNCTUATION;
            bool pair = false;
            if (i + 1 < text.size()) {
                // Pairs are tried before single characters, so "<<=" becomes "<<" and "=".
                for (const char* two : PAIRS) {
                    if (two[0] == c && two[1] == text[i + 1]) {
                        pair = true;
                        break;
                    }
                }
            }
            if (pair) {
                // The NUL test is needed because strchr also matches the terminator of SINGLES.
                i += 2;
            } else if (c != '\0' && std::strchr(SINGLES, c) != nullptr) {
                i++;
            } else {
                // Through unsigned char, a byte such as 0xE9 is reported as 233 even where char is
                // signed.
                const unsigned value = (unsigned char)c;
                *listing = formatError(
                    line, std::string("unexpected character (code ").append(std::to_string(value)).append(")"));
                return false;
            }
        }
        token.text = text.substr(start, i - start);
        tokens->push_back(token);
        // The next token's layout counts only what follows this one.
        newlines = 0;
        space = false;
        lineStart = false;
    }
    // The end token keeps PToken's defaults except for the line and newlines, which place errors
    // at the end of the text.
    PToken end;
    end.line = line;
    end.newlinesBefore = newlines;
    tokens->push_back(end);
    return true;
}

} // namespace VRDX::CgLite
