#pragma once

#include <cstdint>

namespace VRDX {

/*
===============================================================================

    PStringArray

    Collects string-pool texts to free them in batches: one locked pool
    call per full array instead of one per text. Without storage a text is
    freed at once. The destructor frees what is held.

===============================================================================
*/
class PStringArray {
public:
    explicit PStringArray(uint32_t capacity);
    ~PStringArray();
    PStringArray(const PStringArray&) = delete;
    PStringArray& operator=(const PStringArray&) = delete;

    void add(const char* text); // frees the held texts first when the array is full

private:
    void flush();

    void** texts;
    uint32_t capacity;
    uint32_t count = 0;
};

} // namespace VRDX
