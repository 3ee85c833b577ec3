/*
 * Cuts a text into words without copying it, so the returned pointers stay good only as long as
 * the caller's buffer does.
 */
#include "framework/src/FWCommandLine.h"

#include <cstddef>

static bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n';
}

std::vector<char*> FWSplitCommandLine(char* text) {
    std::vector<char*> words;
    if (text == nullptr) {
        return words;
    }
    size_t slots = 1;
    for (const char* at = text; *at != '\0'; at++) {
        // Spaces inside quotes count too, so this is an upper limit for space-separated words: a
        // "b c" has two spaces and three slots, but gives two words.
        slots += *at == ' ' ? 1 : 0;
    }
    char* at = text;
    bool quoted = false;                        // the quote that opens the next word was already taken
    while (words.size() < slots) {
        while (isBlank(*at)) {
            at++;
        }
        if (*at == '\0') {
            break;
        }
        if (!quoted && *at == '"') {
            quoted = true;
            at++;
        }
        char* word = at;
        if (quoted) {
            while (*at != '\0' && *at != '"') {
                at++;
            }
            quoted = false;
        } else {
            while (*at != '\0' && !isBlank(*at) && *at != '"') {
                at++;
            }
            // The quote is about to be overwritten with the zero that ends this word, so the flag
            // carries it over to the next.
            quoted = *at == '"';
        }
        words.push_back(word);
        if (*at == '\0') {
            break;
        }
        *at++ = '\0';
    }
    return words;
}
