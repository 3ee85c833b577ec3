#include "game/app/cGameComposition.h"

#include "game/core/game/cGame.h"
#include "game/player/tuning/cPlayerTweakables.h"
#include "game/ui/cUIImageLists.h"
#include "game/zombies/cZombieTweakables.h"
#include "game/world/effects/cWorldTweakables.h"

cGameComposition::~cGameComposition() {
    if (boundGame != nullptr) {
        boundGame->BindScreenEnvironment(nullptr);
    }
}

void cGameComposition::BindHud(cGame& game, const cRoles& roles) {
    hudLink.Bind(game);
    hudHost = std::make_unique<cTkHudPanelHost>(&game.GetInput(), &game.GetStrings());
    hudTextures = std::make_unique<cHudResourceTextures>(&ui.GetResources());
    cUILayoutEditor* editor = &ui.GetHud().GetLayoutEditor();
    gameplay.score.roles = roles;
    gameplay.score.context = &hudLink;
    gameplay.score.settings = &game.GetSettings();
    gameplay.score.layoutEditor = editor;
    gameplay.score.resources = &ui.GetResources();
    gameplay.score.lastHealthLevel = &hudLastHealth;
    gameplay.panels.textures = hudTextures.get();
    gameplay.panels.layoutEditor = editor;
    gameplay.panels.settings = &game.GetSettings();
    gameplay.panels.roster = roles.roster;
    gameplay.panels.weapons = roles.weapons;
    gameplay.panels.props = roles.props;
    gameplay.panels.hud = roles.hud;
    gameplay.panels.host = hudHost.get();
    gameplay.panels.shared = &hudShared;
    gameplay.combos.roster = roles.roster;
    gameplay.combos.profile = &game.GetSaveGame().mProfile;
    gameplay.combos.achievements = &game.GetAchievements();
    gameplay.combos.screens = &game.GetOwnScreenManager();
    gameplay.combos.resources = &ui.GetResources();
    gameplay.combos.strings = &game.GetStrings();
    gameplay.combos.gameOver = &game.GetGameOverMark();
    gameplay.combos.settings = &game.GetSettings();
    gameplay.context = &hudLink;
    gameplay.gameOverMark = &game.GetGameOverMark();
    // The pages a level ends on: the HUD screen shows the one of the game under way at game over.
    const cEndOfLevelLinks endLinks = {&ui.GetResources(), &game.GetAchievements()};
    results.SetLinks(endLinks);
    tutorialResult.SetLinks(endLinks);
    versusGameOver.SetLinks(endLinks);
    gameplay.results = &resultsEnd;
    gameplay.tutorialResult = &tutorialResultEnd;
    gameplay.versusGameOver = &versusGameOverEnd;
    groups.gameplay.Bind(&gameplay);
}

// The pools the entities' attached effects and the oriented spawns take from: each shared effect id's pool from the
// manager that makes it when its assets load, the zombies' (blood, ashes, flies, the attack feedback, the rampage
// and speed-up covers) or the weapons' (mince, muzzle smoke, exhaust, the bat's charge, the gas cloud).
void cGameComposition::BindSharedEffectPools() {
    for (int32_t effect = 0; effect < cAttachedEffectRunner::EFFECT_COUNT; ++effect) {
        if (!cAttachedEffectRunner::HasSharedPool(effect)) {
            continue;
        }
        cEffectPool* pool = zombieManager.FindEffectPool(effect);
        world.SetSharedPool(effect, pool != nullptr ? pool : weaponManager.FindWeaponEffects(effect));
    }
}

// The order in which the world calls its systems, step by step; the world's own weather and menu-level clock
// take their places among them.
void cGameComposition::OrderWorldSystems(cWorld& world, const cWorldSystems& systems) {
    cWorldSystem* const weather = &world.GetWeatherSystem();
    cWorldSystemOrder order;
    (void)order.Add(WORLD_STEP_RESET, {systems.players, systems.zombies, systems.weapons, weather, systems.fires,
                                       systems.pickups, systems.projectiles, systems.gibs});
    (void)order.Add(WORLD_STEP_LOAD, {systems.players, systems.props, systems.weapons, systems.zombies, weather,
                                      systems.fires, systems.pickups, systems.projectiles, systems.gibs,
                                      systems.playerLights});
    (void)order.Add(WORLD_STEP_UPDATE, {systems.zombies, systems.players, &world.GetMenuLevelClock(), systems.weapons,
                                        systems.props, weather, systems.playerLights, systems.fires, systems.pickups,
                                        systems.projectiles, systems.gibs});
    (void)order.Add(WORLD_STEP_UNLOAD, {systems.players, systems.props, systems.zombies, systems.weapons, weather,
                                        systems.playerLights, systems.fires, systems.pickups, systems.projectiles,
                                        systems.gibs});
    (void)order.Add(WORLD_STEP_RELEASE_POOLS, {systems.players, systems.props, systems.zombies, systems.weapons,
                                               systems.fires, systems.pickups, systems.projectiles});
    world.BindSystems(order);
}

void cGameComposition::Bind(cGame& game) {
    cWorldObjects::cBinding binding;
    binding.resources = &game.GetGlobalResources();
    binding.ioThread = &game.GetIOThread();
    binding.decals = &game.GetDecalsSwitch();
    binding.levelKind = &game.GetSettings().levelKind;
    binding.world = &game.GetWorld();
    binding.achievements = &game.GetAchievements();
    // Fire and weather: the sounds, the scene tint, the render list of the weather models, the quit request.
    binding.sound = &game.GetSound();
    binding.tint = &game.GetSceneTint();
    binding.renderList = game.GetModelPoolContext().renderList;
    binding.quitting = &game.GetQuitRequest();
    // Giblets and the player light: the settings' switches and the player mode.
    binding.giblets = &game.GetGibletsSwitch();
    binding.dynamicLights = &game.GetDynamicLightsSwitch();
    binding.playersMode = &game.GetSettings().playersMode;
    world.Bind(binding);
    playerLink.Bind(game);
    zombieLink.Bind(game);
    weaponLink.Bind(game);
    propLink.Bind(game);
    textStyles.Bind(&game.GetFileDevice(), &game, &game.GetInput());
    textStyles.BindResources(&ui.GetResources());
    // The user interface in place of the cast's null UI roles, the text styles held by it.
    ui.Bind({&game.GetGlobalResources(), &game.GetSettings(), &game.GetIOThread(), &game.GetStrings()});
    ui.BindTextStyles(&textStyles);
    // The record: the cast's roles, then what the world objects and the user interface answer; the players
    // take the whole record.
    cRoles roles = cast.Roles();
    world.Answer(roles);
    ui.FillRoles(roles);
    // The projectiles: the player subsystem's manager, over the record's collision and fires.
    cProjectileManager::cBinding projectileBinding;
    projectileBinding.models = game.GetModelPoolContext();
    projectileBinding.collision = roles.collision;
    projectileBinding.fires = roles.fires;
    projectiles.Bind(projectileBinding);
    roles.projectiles = &projectiles;
    // The players' effect pool makes its instances through the record's particle manager.
    cEffectPool::cContext effects = game.GetEffectPoolContext();
    effects.particles = roles.effects;
    // The weapons role answers from the weapon manager: in the record before the players take it.
    weapons.Bind(&weaponManager);
    roles.weapons = &weapons;
    roles.systems.weapons = &weaponManager;
    roles.systems.projectiles = &projectiles;
    cast.Bind(game.GetModelPoolContext(), &playerLink, &roles, effects, &zombieManager, &zombieLink, nullptr,
              &game.GetWorld().GetCameras());
    roles.systems.zombies = &zombieManager;
    cWeaponBinding weaponBinding;
    weaponBinding.roles = roles;
    weaponBinding.players = &cast.players;
    weaponBinding.game = &playerLink;
    weaponBinding.weaponGame = &weaponLink;
    weaponBinding.models = game.GetModelPoolContext();
    weaponBinding.models.characterModels = &cast.characterModels;
    weaponBinding.effects = effects;
    weaponManager.Bind(weaponBinding);
    // The world's prop manager over the finished record: its pools, the blasts' cameras, the zombies' pools.
    cPropBinding propBinding;
    propBinding.roles = roles;
    propBinding.game = &propLink;
    propBinding.models = weaponBinding.models;
    propBinding.effects = effects;
    propBinding.cameras = &game.GetWorld().GetCameras();
    propBinding.zombies = &zombieManager;
    world.BindProps(propBinding);
    // The world's pick-up manager over the same record, its pools and the game's texts and messages.
    cPickupBinding pickupBinding;
    pickupBinding.roles = roles;
    pickupBinding.game = &propLink;
    pickupBinding.models = weaponBinding.models;
    pickupBinding.effects = effects;
    world.BindPickups(pickupBinding);
    BindSharedEffectPools();
    // The players read the game's input device in the world's frame; the world walks its systems in order.
    cast.players.BindInputDevice(&game.GetInput());
    OrderWorldSystems(game.GetWorld(), roles.systems);
    game.BindRoles(roles);
    // The subsystems' tweakables, which the game's Init registers after the core's in this order: one slot
    // each, null until the subsystem brings its registration call.
    cSubsystemTweakables tweakables;
    // Players and weapons.
    tweakables.players = RegisterPlayerTweakables;
    // Zombies.
    tweakables.zombies = RegisterZombieTweakables;
    // World objects and effects.
    tweakables.world = RegisterWorldTweakables;
    // User interface.
    tweakables.ui = cUserInterface::RegisterTweakables;
    game.SetSubsystemTweakables(tweakables);
    // The screens' sounds and typed characters.
    screenEnvironment.Bind(&game.GetSound());
    screenEnvironment.BindInput(&game.GetInput());
    game.BindScreenEnvironment(&screenEnvironment);
    boundGame = &game;
    // The screen groups in the manager's rows, the pages as their first screens.
    game.UseOwnScreenManager();
    groups.Bind(game.GetOwnScreenManager());
    groups.SetBackdropTexture(ui.GetResources().GetReference(UIImageRow(cMenuDialog::BACKDROP_IMAGE)));
    splash.SetResources(&ui.GetResources());
    profile.SetSaveGame(&game.GetSaveGame());
    groups.startup.SetPages(&splash, &profile);
    groups.startup.SetNoticePage(&startupNotice);
    title.SetResources(&ui.GetResources());
    groups.title.SetFirstScreen(&title);
    // The front end's menus, choosers, controls and tutorials.
    menus.Install(groups, &ui.GetResources());
    // The reward viewers' and the credits' pages, and the play menu's medal panel.
    viewers.Install(groups, &ui.GetResources(), menus.playMenu);
    // The loading, post-game, leaderboard, high-score, music and developer pages.
    frontEndLink.Bind(game, &zombieManager, &world.GetPostEffects(), &ui.GetHud().GetUnlockNotices());
    playPages.Install(groups, &frontEndLink, &ui.GetResources());
    // The gameplay group's HUD screens over the finished record, with the pages a level ends on; their
    // SetGameOver writes the game-over mark that the zombies, the players and the combo panels read.
    BindHud(game, roles);
}
