#pragma once

#include <cstdint>

class cTextureRef;
class cTkStringTable;
class cUIResources;

// One unlock notice as the notice page shows it: its text (the string table's, valid while the table is
// loaded; an empty text when it has none) and its icon (one of the shared notice icons; its texture is null
// until the front-end images are loaded).
struct cUnlockNotice {
    const char16_t* text = u"";
    const cTextureRef* icon = nullptr;
};

/*
===============================================================================

    cUnlockNoticeQueue

    The unlock notices waiting for the post-game notice page: a table of
    the 47 notices the progress rules can raise (each a text number and
    one of twelve shared icons), and a ring of up to 10 waiting notice
    numbers. The ring lives as long as the game, so notices raised at the
    end of one level wait until the notice page shows them.

        notices.InitUnlockNotices(&strings, &resources);   // start-up
        notices.Push(0);                        // false: 10 already wait
        while (const cUnlockNotice* notice = notices.Pop()) { ... }
        notices.Clear();                        // the page is done

    Push refuses a notice number outside the table (it would be looked
    up there when popped). Main thread only.

===============================================================================
*/
class cUnlockNoticeQueue {
public:
    static constexpr int32_t NOTICE_COUNT = 47;
    static constexpr int32_t RING_SIZE = 10;
    static constexpr int32_t ICON_COUNT = 12;

    struct cNoticeRow {
        uint32_t text; // string number
        int32_t icon;  // index into ICON_FILES
    };
    static const cNoticeRow NOTICES[NOTICE_COUNT];
    // The shared icons; 0 to 3 are the medal icons.
    static const char* const ICON_FILES[ICON_COUNT];

    // The table from the strings and the shared icons (either may be null: empty texts, no icons); the ring
    // emptied (its slots keep what they held).
    void InitUnlockNotices(cTkStringTable* strings, const cUIResources* resources);
    bool Push(int32_t notice);
    const cUnlockNotice* Pop(); // null when none waits
    void Clear();

    int32_t GetCount() const { return mCount; }
    int32_t GetReadIndex() const { return mRead; }
    int32_t GetWriteIndex() const { return mWrite; }
    int32_t GetSlot(int32_t slot) const { return mRing[slot]; }
    const cUnlockNotice& GetNotice(int32_t notice) const { return mTable[notice]; }

private:
    cUnlockNotice mTable[NOTICE_COUNT];
    int32_t mRing[RING_SIZE] = {};
    int32_t mRead = 0;
    int32_t mWrite = 0;
    int32_t mCount = 0;
};
