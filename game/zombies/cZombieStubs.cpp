// Interim bodies of the zombie operations whose own files are still to come, so that the record links. Each
// block goes when the file named above it lands; none of them does any work.
#include "game/zombies/cZombie.h"

using namespace VRDX;

// ----- Steering and movement: cZombieSteer.cpp replaces this block.
void cZombie::TurnTowards(const PVector3&, float) {}
void cZombie::ChargeTurn(float, const PVector3&, float) {}
void cZombie::SteerTo(float, const PVector3&, float, bool) {}
void cZombie::Steer(const cPoolHandle<cEntity>&, float) {}
bool cZombie::IsWithinCone(const PVector3&, float, const cPoolHandle<cEntity>&) const { return false; }
bool cZombie::IsInAttackRange(const cPoolHandle<cEntity>&) const { return false; }
PVector3 cZombie::RouteStep(const cPoolHandle<cEntity>&) { return PVector3(0.0f); }
PVector3 cZombie::SuperRouteStep(const cPoolHandle<cEntity>&) { return PVector3(0.0f); }
PVector3 cZombie::WanderRouteStep(const cGridPoint*) { return PVector3(0.0f); }
void cZombie::UpdateWanderTarget(float) {}
void cZombie::UpdateRusherDust() {}

// ----- Update, burning and disease: cZombieUpdate.cpp replaces this block.
void cZombie::Update(float) {}
bool cZombie::CanCatchFire() const { return false; }
void cZombie::Ignite(const cPoolHandle<cFire>&, cPlayer*) {}
void cZombie::ScanNeighbours(float) {}
bool cZombie::CanSpreadFire() const { return false; }
bool cZombie::CanSpreadDisease() const { return false; }
bool cZombie::UpdatePen(float) { return false; }
