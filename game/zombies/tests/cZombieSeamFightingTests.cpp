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

// The slot of each record (its state's), and the records in use (dying ones too) in slot order, as far as the caller has room.
TEST_F(cZombieSeamFightingTest, PoolSlotsAndTheRecordsInUse) {
    cZombie* first = Make(ZOMBIE_NORMAL, PVector3(2.0f, 0.0f, 2.0f), "first");
    cZombie* gone = Make(ZOMBIE_NORMAL, PVector3(3.0f, 0.0f, 2.0f), "gone");
    cZombie* third = Make(ZOMBIE_SUPER, PVector3(4.0f, 0.0f, 2.0f), "third");
    EXPECT_EQ(seam.GetZombieState(first)->poolIndex, 0);
    EXPECT_EQ(seam.GetZombieState(third)->poolIndex, 2);
    zombies.GetPool().Free(gone->GetSelf().PackedId());
    third->state.dead = 1;

    cEntity* entities[4] = {};
    ASSERT_EQ(seam.GetLiveZombies(entities, 4), 2);
    EXPECT_EQ(seam.AsZombie(entities[0]), first);
    EXPECT_EQ(seam.AsZombie(entities[1]), third) << "a dying zombie is still in use";
    EXPECT_EQ(seam.GetLiveZombies(entities, 1), 1);
    EXPECT_EQ(seam.AsZombie(entities[0]), first);

    cZombieSeam unbound;
    EXPECT_EQ(unbound.GetLiveZombies(entities, 4), 0);
}

// The state handed out is the record's own: what the record's code writes is read there and the other way round;
// the model read follows the kind. Null answers null.
TEST_F(cZombieSeamFightingTest, TheStateIsTheRecordsOwn) {
    cZombie* zombie = Make(ZOMBIE_NORMAL, PVector3(2.0f, 0.0f, 2.0f), "Z");
    cZombieRecordState* state = seam.GetZombieState(zombie);
    ASSERT_EQ(state, &zombie->state);
    zombie->GetModel().SetInstance(&bodies[0]);
    zombie->mSuperModel.SetInstance(&bodies[1]);
    EXPECT_EQ(seam.GetZombieModel(zombie), &bodies[0]);
    state->kind = ZOMBIE_SUPER;
    EXPECT_EQ(seam.GetZombieModel(zombie), &bodies[1]) << "the super zombie's own model";
    state->kind = ZOMBIE_NORMAL;
    zombie->GetModel().SetInstance(nullptr);
    zombie->mSuperModel.SetInstance(nullptr);

    EXPECT_EQ(seam.GetZombieState(nullptr), nullptr);
    EXPECT_EQ(seam.GetZombieModel(nullptr), nullptr);
}

} // namespace
