// What weapons, explosions and players read and write of a zombie through the zombies' seam, on records of a
// manager's pool: the brain state as the game core names it, the pool slot, the records in use, and the words
// the writes land in.

#include <gtest/gtest.h>

#include "game/zombies/cZombieSeam.h"
#include "game/zombies/tests/cZombieRecordFixture.h"

using VRDX::PVector3;
using VRDX::Tools::GridWriter;

namespace {

class cZombieSeamFightingTest : public cZombieRecordTest {
protected:
    void SetUp() override {
        Load(GridWriter(10, 10));
        seam.Bind(&zombies);
    }

    cZombieSeam seam;
};

// The brain's state as the game core tells them apart; every other state is OTHER.
TEST_F(cZombieSeamFightingTest, TheBrainStateIsNamedForTheGameCore) {
    const struct {
        uint64_t state;
        int32_t named;
    } cases[] = {
        {cZombieStateIds::SPAWN, ZOMBIE_BRAIN_SPAWN}, {cZombieStateIds::ATTACK, ZOMBIE_BRAIN_ATTACK},
        {cZombieStateIds::FLEE, ZOMBIE_BRAIN_FLEE},   {cZombieStateIds::ROAM, ZOMBIE_BRAIN_OTHER},
        {cZombieStateIds::DEATH, ZOMBIE_BRAIN_OTHER}, {cZombieStateIds::DANCE, ZOMBIE_BRAIN_OTHER},
    };
    for (const auto& c : cases) {
        Fresh();
        cZombie* zombie = Make(ZOMBIE_NORMAL, PVector3(5.0f, 0.0f, 5.0f), "Z");
        zombie->mBrain.Start(zombie, zombie->GetSelf());
        zombie->mBrain.ChangeState(c.state, 0, false);
        EXPECT_EQ(seam.GetBrainState(zombie), c.named) << c.named;
    }
    EXPECT_EQ(seam.GetBrainState(nullptr), ZOMBIE_BRAIN_OTHER);
}

// The slot of each record, and the records in use (dying ones too) in slot order, as far as the caller has room.
TEST_F(cZombieSeamFightingTest, PoolSlotsAndTheRecordsInUse) {
    cZombie* first = Make(ZOMBIE_NORMAL, PVector3(2.0f, 0.0f, 2.0f), "first");
    cZombie* gone = Make(ZOMBIE_NORMAL, PVector3(3.0f, 0.0f, 2.0f), "gone");
    cZombie* third = Make(ZOMBIE_SUPER, PVector3(4.0f, 0.0f, 2.0f), "third");
    EXPECT_EQ(seam.GetPoolIndex(first), 0);
    EXPECT_EQ(seam.GetPoolIndex(third), 2);
    EXPECT_EQ(seam.GetPoolIndex(nullptr), -1);
    zombies.GetPool().Free(gone->GetSelf().PackedId());
    third->mDead = 1;

    cEntity* entities[4] = {};
    ASSERT_EQ(seam.GetLiveZombies(entities, 4), 2);
    EXPECT_EQ(seam.AsZombie(entities[0]), first);
    EXPECT_EQ(seam.AsZombie(entities[1]), third) << "a dying zombie is still in use";
    EXPECT_EQ(seam.GetLiveZombies(entities, 1), 1);
    EXPECT_EQ(seam.AsZombie(entities[0]), first);

    cZombieSeam unbound;
    EXPECT_EQ(unbound.GetLiveZombies(entities, 4), 0);
    EXPECT_EQ(unbound.GetPoolIndex(first), -1);
}

// Reads answer the record's words, writes land in them; null reads answer false or 0 and null writes do nothing.
TEST_F(cZombieSeamFightingTest, ReadsAndWritesReachTheRecord) {
    cZombie* zombie = Make(ZOMBIE_NORMAL, PVector3(2.0f, 0.0f, 2.0f), "Z");
    zombie->mDiseased = 1;
    zombie->mBurning = 1;
    zombie->mDanceTime = 3.0f;
    zombie->GetModel().SetInstance(&bodies[0]);
    zombie->mSuperModel.SetInstance(&bodies[1]);
    EXPECT_TRUE(seam.IsDiseased(zombie));
    EXPECT_TRUE(seam.IsBurning(zombie));
    EXPECT_EQ(seam.GetDanceTime(zombie), 3.0f);
    EXPECT_EQ(seam.GetZombieModel(zombie), &bodies[0]);
    zombie->mKind = ZOMBIE_SUPER;
    EXPECT_EQ(seam.GetZombieModel(zombie), &bodies[1]) << "the super zombie's own model";
    zombie->mKind = ZOMBIE_NORMAL;

    seam.SetDanceTime(zombie, 20.0f);
    seam.SetBlastFlag(zombie, true);
    seam.SetChainValue(zombie, 4);
    seam.SetAttackerIndex(zombie, 1);
    EXPECT_EQ(zombie->mDanceTime, 20.0f);
    EXPECT_EQ(zombie->mBlast, 1);
    EXPECT_EQ(zombie->mChainValue, 4);
    EXPECT_EQ(zombie->mAttackerIndex, 1);
    seam.SetBlastFlag(zombie, false);
    EXPECT_EQ(zombie->mBlast, 0);
    zombie->GetModel().SetInstance(nullptr);
    zombie->mSuperModel.SetInstance(nullptr);

    EXPECT_FALSE(seam.IsDiseased(nullptr));
    EXPECT_FALSE(seam.IsBurning(nullptr));
    EXPECT_EQ(seam.GetDanceTime(nullptr), 0.0f);
    EXPECT_EQ(seam.GetZombieModel(nullptr), nullptr);
    seam.SetDanceTime(nullptr, 1.0f);
    seam.SetBlastFlag(nullptr, true);
    seam.SetChainValue(nullptr, 1);
    seam.SetAttackerIndex(nullptr, 0);
}

} // namespace
