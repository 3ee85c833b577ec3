#include "game/player/cPlayer.h"

void cPlayer::QueryNeighbours() {}
