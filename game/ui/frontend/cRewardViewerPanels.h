#pragma once

#include <cstdint>

#include "game/core/save/cProfile.h"
#include "game/ui/elements/cUIImage.h"
#include "game/ui/elements/cUIText.h"
#include "game/ui/screens/cUIScreen.h"

class cUIResources;

/*
===============================================================================

    cRewardViewerPanel, cGalleryPanel, cBiographyPanel

    The two reward viewers of the extras menu, each the panel of its own
    holder page: the gallery pages through ten pieces of artwork, the
    biographies through three characters. Left and right turn the page
    with wrap-around (playing "MenuMove"); an entry shows unlocked when
    its reward byte of the progress record is set (gallery: the ten bytes
    of group C, biographies: the three of group D) or the developer
    switch that unlocks all rewards is on, which the record answers
    without being changed. Back plays "MenuBack" and sends message 21
    (back) to the owner. Both arrows pulse without pause (1.5 s) while
    both are shown.

    Gallery: the picture of the entry, or the blackboard while locked;
    the caption is shown either way. Biography: the portrait and the
    description of the entry, or the locked portrait and description 681;
    the name is shown either way.

    Every Init starts again on entry 0. The pictures come from the user
    interface's image sets (SetResources, before Init); without them they
    draw no texture. Without a progress record every entry is locked.

        gallery.SetResources(&ui.GetResources());
        gallery.Reset();
        gallery.Init(manager, 0);
        gallery.OnRight();                      // entry 1

    Main thread only.

===============================================================================
*/
class cRewardViewerPanel : public cUISlideScreen {
public:
    static constexpr float ARROW_SIZE = 16.0f;
    static constexpr float ARROW_PULSE = 1.5f;          // seconds

    void Update(float dt) override;
    void OnBack() override;
    void OnLeft() override;
    void OnRight() override;

    void SetResources(const cUIResources* resources) { mpResources = resources; }

    int32_t GetIndex() const { return mIndex; }
    const cUIImage& GetArrow(int32_t i) const { return mArrows[i & 1]; }
    // Whether an entry shows unlocked (the record's byte or the developer switch).
    bool IsUnlocked(int32_t entry) const;

protected:
    cRewardViewerPanel(int32_t entryCount, cProfile::eRewardGroup rewards)
        : mEntryCount(entryCount), mRewards(rewards) {}

    VRDX::PTexture* Texture(int32_t row) const;
    // Both arrows, centred, 16 x 16.
    void AddArrows(float leftX, float leftY, float rightX, float rightY);

    const cUIResources* mpResources = nullptr;
    int32_t mIndex = 0;
    cUIImage mArrows[2];

private:
    int32_t mEntryCount;
    cProfile::eRewardGroup mRewards;
};

class cGalleryPanel final : public cRewardViewerPanel {
public:
    static constexpr int32_t ENTRY_COUNT = 10;
    struct cEntry {
        int32_t picture;                        // the image row when unlocked
        uint32_t caption;
    };
    static const cEntry ENTRIES[ENTRY_COUNT];
    static const int32_t LOCKED_PICTURE;
    static const int32_t DECORATION;

    cGalleryPanel() : cRewardViewerPanel(ENTRY_COUNT, cProfile::REWARDS_C) {}

    void Reset() override;
    void Init(cScreenManager* owner, uintptr_t parameter) override;
    void Refresh() override;

    const cUIImage& GetPicture() const { return mPicture; }
    const cUIImage& GetDecoration() const { return mDecoration; }
    const cUIText& GetCaption() const { return mCaption; }
    int32_t GetPictureRow() const { return mPictureRow; }

private:
    cUIImage mPicture;
    cUIImage mDecoration;
    cUIText mCaption;
    int32_t mPictureRow = -1;
};

class cBiographyPanel final : public cRewardViewerPanel {
public:
    static constexpr int32_t ENTRY_COUNT = 3;
    static constexpr uint32_t LOCKED_DESCRIPTION = 681;
    struct cEntry {
        int32_t portrait;                       // the image row when unlocked
        uint32_t description;
        uint32_t name;
    };
    static const cEntry ENTRIES[ENTRY_COUNT];
    static const int32_t LOCKED_PORTRAIT;

    cBiographyPanel() : cRewardViewerPanel(ENTRY_COUNT, cProfile::REWARDS_D) {}

    void Reset() override;
    void Init(cScreenManager* owner, uintptr_t parameter) override;
    void Refresh() override;

    const cUIImage& GetPortrait() const { return mPortrait; }
    const cUIText& GetDescription() const { return mDescription; }
    const cUIText& GetName() const { return mName; }
    int32_t GetPortraitRow() const { return mPortraitRow; }

private:
    cUIImage mPortrait;
    cUIText mDescription;
    cUIText mName;
    int32_t mPortraitRow = -1;
};
