/*
 * Supplies the rows that set each game heap's kind, name and size; a row's position must match its
 * eGameHeap index.
 */
#include "heaps/cHeapTable.h"

const cHeapConfig kGameHeaps[HEAP_COUNT] = {
    {HEAP_KIND_LINEAR, "Static Heap", 0},
    {HEAP_KIND_LINEAR, "Graphics", 2097152},
    {HEAP_KIND_LINEAR, "Characters", 8388608},
    {HEAP_KIND_LINEAR, "Entities", 0},
    {HEAP_KIND_LINEAR, "World Data", WORLD_DATA_HEAP_BYTES},
    {HEAP_KIND_LINEAR, "WeaponData", 30720},
    {HEAP_KIND_LINEAR, "Audio", 20971520},
    {HEAP_KIND_LINEAR, "Strings", 102400},
};
