#pragma once

#include <memory>

#include "game/app/cGamePlayerLink.h"
#include "game/app/cGamePropLink.h"
#include "game/app/cGameWeaponLink.h"
#include "game/app/cGameZombieLink.h"
#include "game/app/cGameCast.h"
#include "game/app/cGameFrontEndLink.h"
#include "game/app/cGameEndPage.h"
#include "game/app/cGameHudLink.h"
#include "game/player/cWeaponSeam.h"
#include "game/player/projectiles/cProjectileManager.h"
#include "game/player/weapons/cWeaponManager.h"
#include "game/ui/cUITextStyles.h"
#include "game/ui/cUserInterface.h"
#include "game/ui/frontend/cGameOverScreen.h"
#include "game/ui/frontend/cResultsMedalScreen.h"
#include "game/ui/frontend/cResultsScreen.h"
#include "game/ui/frontend/cSplashScreen.h"
#include "game/ui/frontend/cStartupPages.h"
#include "game/ui/frontend/cVersionScreen.h"
#include "game/ui/groups/cFrontEndPages.h"
#include "game/ui/groups/cFrontEndPlayPages.h"
#include "game/ui/groups/cFrontEndViewers.h"
#include "game/ui/groups/cUIGroups.h"
#include "game/ui/screens/cUIProgramEnvironment.h"
#include "game/world/cWorldObjects.h"

class cGame;
class cWorld;

/*
===============================================================================

    cGameComposition

    What the program binds to the game object's roles before the game's
    Init: the cast (cGameCast: players and zombies),
    the zombie manager with its game link (the zombies role answers from
    its records), the weapon manager with the weapons' game link (the
    weapons role answers from it), the two managers' effect pools as the
    world's shared pools that attached effects take from,
    the projectile manager (game/player) for the projectiles role,
    game/world's cWorldObjects for the decals, effects, post-processing,
    collision, the props (its prop manager with the props' game link) and the pick-ups (its pick-up
    manager over the same link, which also gives it the string table's texts), the user interface
    (game/ui, in place of the null UI roles) with its text styles and fonts, the zombies' model pool over
    the game's own asset table, render list, input/output thread, file
    device and heaps, the user interface's screen groups with their pages (the gameplay group's HUD screens over
    cGameHudLink, the game object's view for them), and the subsystems'
    tweakable registrations (one slot each, run by the game's Init after
    the core's, in subsystem order).

        auto composition = std::make_unique<cGameComposition>();   // large: on the heap
        cGameApplication application;
        composition->Bind(cGame::Get());
        FWMain(argc, argv);

===============================================================================
*/
class cGameComposition {
public:
    ~cGameComposition();                        // the bound game's screens no longer reach its screen environment

    // Wires the game object's parts, each taken from the game by reference, into the subsystems.
    void Bind(cGame& game);
    // The HUD screens' binding over the game's finished roles record.
    void BindHud(cGame& game, const cRoles& roles);
    // The world's shared effect pools: the zombie manager's and the weapon manager's, by effect id.
    void BindSharedEffectPools();
    // The systems each step of the world walks, in their order (the roles record's systems and the world's own).
    static void OrderWorldSystems(cWorld& world, const cWorldSystems& systems);

    cGamePlayerLink playerLink;
    cGameZombieLink zombieLink;
    cGameWeaponLink weaponLink;
    cGamePropLink propLink;
    cZombieManager zombieManager;
    // The weapon manager and the weapons role over it.
    cWeaponManager weaponManager;
    cWeaponSeam weapons;
    cGameCast cast;
    cWorldObjects world;
    // The shots in flight (the projectiles role).
    cProjectileManager projectiles;
    cUITextStyles textStyles;
    cUIScreenGroups groups;
    // The HUD screens' view of the game and what their panels share.
    cGameHudLink hudLink;
    std::unique_ptr<cTkHudPanelHost> hudHost;
    std::unique_ptr<cHudResourceTextures> hudTextures;
    cHudPanelShared hudShared;
    int32_t hudLastHealth = cHudBarPanel::FULL_HEALTH;
    cGameplayBinding gameplay;
    // The start-up group's pages and the title.
    cSplashScreen splash;
    cStartupProfilePage profile;
    cStartupNoticePage startupNotice;
    cVersionScreen title;
    cFrontEndMenuPages menus;
    // The pages a level ends on: results, tutorial result, versus game over.
    cResultsScreen results;
    cResultsMedalScreen tutorialResult;
    cGameOverScreen versusGameOver;
    cGameEndPage resultsEnd{results};
    cGameEndPage tutorialResultEnd{tutorialResult};
    cGameEndPage versusGameOverEnd{versusGameOver};
    cFrontEndViewerPages viewers;
    // The pages around play (loading, upload, notices), the leaderboards, the high-score entry, the music
    // player and the developer list, over the game's link.
    cGameFrontEndLink frontEndLink;
    cFrontEndPlayPages playPages;
    cUserInterface ui;
    cUIProgramEnvironment screenEnvironment;
    cGame* boundGame = nullptr;                  // the game Bind wired, unbound from the environment at the end
};
