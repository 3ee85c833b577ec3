#pragma once

#include <cstdint>

/*
===============================================================================

    cUIImageLists

    Every image file the user interface loads into its image sets, in the
    order its jobs load them, one row per texture reference: a file named
    twice in a list loads twice into two references, unless its row says
    "again" (it then loads into the reference of that file's first row of
    the same list). The rows are the one table both the game (the image
    jobs, cUIResources) and the content tool (the demo images) read.

        list                    job                        slot
        UI_LIST_STARTUP         the font and atlas job     1, 3
        UI_LIST_FRONT_END       the front-end images       2    then the
                                                                medal icon
                                                                table is
                                                                copied
        UI_LIST_FRONT_END_REST  the front-end images       2
        UI_LIST_COMMON          the common (menu) images   1
        UI_LIST_HUD             the HUD images             6

    A reference is a row's index in UI_IMAGES; UIImageRow finds the row of
    a file's n-th load at compile time:

        constexpr int32_t WHITE = UIImageRow("white_square.dds", 1);   // the bars' white square
        ... resources.GetTexture(WHITE) ...

    The files the game names in words only carry names of ours: the two
    characters' render, sketch, concept and biography images, the second
    character's portraits ("second_head_icon_<n>.dds") and the uniform
    texture of the masked zombie kind ("trek_uniform_diffuse.dds").

===============================================================================
*/
enum eUIImageList : uint8_t {
    UI_LIST_STARTUP,
    UI_LIST_FRONT_END,
    UI_LIST_FRONT_END_REST,
    UI_LIST_COMMON,
    UI_LIST_HUD,
    UI_LIST_COUNT
};

// How the content tool draws a file (the game reads every file alike).
enum eUIImageLook : uint8_t {
    UI_LOOK_PLAIN,          // 64 x 64, a flat colour of its own with its short name
    UI_LOOK_SPLASH,         // 256 x 192, likewise
    UI_LOOK_ICON_ATLAS,     // 256 x 256, 4 x 4 cells with their buttons' letters
    UI_LOOK_WHITE,          // 64 x 64 opaque white
    UI_LOOK_BLACK,          // 64 x 64 opaque black
    UI_LOOK_BUSY,           // 64 x 64, a bar turned by the frame's number
    // ----- The results page's medal stars.
    UI_LOOK_STARS,          // 64 x 64, three five-pointed stars in the medal's colour on a clear ground
    // ----- The HUD's overlays, drawn over the arena: clear but for their marks.
    UI_LOOK_SPLAT,          // 64 x 64, a dark red blot with soft edges
    UI_LOOK_RED_EDGE,       // 64 x 64, clear in the middle, red towards the border
    UI_LOOK_DARK_EDGE,      // 64 x 64, clear in the middle, black towards the border
    // ----- HUD icons drawn beside or over their neighbours, and the clock that the HUD draws mirrored.
    UI_LOOK_BADGE,          // 64 x 64, a rounded badge of the file's colour in columns 12..52, rows 16..56, its
                            // short name
    UI_LOOK_HEAD,           // likewise in columns 6..40, rows 16..56 (the HUD's heads: clear of the health bar)
    UI_LOOK_GUIDE,          // likewise in columns 8..56, rows 12..46 (how to play: clear of title and caption)
    UI_LOOK_PORTRAIT,       // likewise in columns 4..60, rows 14..62 (the biographies: clear of the title)
    UI_LOOK_PIECE,          // 64 x 64, one upright stick of the file's colour a fifth as wide, a lit fuse on top
    UI_LOOK_CLOCK,          // 64 x 64, an alarm clock showing twelve, the same when mirrored left-right, in
                            // the top three quarters
    UI_LOOK_UPPER,          // 64 x 64, the plain look in the top three quarters, clear below (the title page)
};

struct cUIImageRow {
    uint8_t list;           // eUIImageList
    uint8_t slot;           // the UI database slot, whose own file it names
    uint8_t again;          // 1: into the reference of this file's first row in the list
    uint8_t look;           // eUIImageLook
    const char* file;
};

inline constexpr cUIImageRow UI_IMAGES[] = {
    // The font and atlas job: icon atlases and the logo, the splash screens and the first busy frame of slot 3,
    // then the tutorial backdrop and the busy frames of slot 1.
    {UI_LIST_STARTUP, 1, 0, UI_LOOK_ICON_ATLAS, "pc_buttons_and_icons.dds"},
    {UI_LIST_STARTUP, 1, 0, UI_LOOK_ICON_ATLAS, "pc_keyboard_buttons_and_icons.dds"},
    {UI_LIST_STARTUP, 1, 0, UI_LOOK_ICON_ATLAS, "pc_menu_buttons_and_icons.dds"},
    {UI_LIST_STARTUP, 1, 0, UI_LOOK_ICON_ATLAS, "xbox_buttons_and_icons.dds"},
    {UI_LIST_STARTUP, 1, 0, UI_LOOK_UPPER, "Title_logo.dds"},
    {UI_LIST_STARTUP, 3, 0, UI_LOOK_SPLASH, "splash_screen_tovik.DDS"},
    {UI_LIST_STARTUP, 3, 0, UI_LOOK_SPLASH, "splash_screen_velostra.DDS"},
    {UI_LIST_STARTUP, 3, 0, UI_LOOK_SPLASH, "splash_screen_corvant.DDS"},
    {UI_LIST_STARTUP, 3, 0, UI_LOOK_SPLASH, "splah_screen_legal.DDS"},
    {UI_LIST_STARTUP, 3, 0, UI_LOOK_SPLASH, "splash_screen_delmaris.DDS"},
    {UI_LIST_STARTUP, 3, 0, UI_LOOK_BUSY, "save_icon00.dds"},
    {UI_LIST_STARTUP, 1, 0, UI_LOOK_BLACK, "tutorial_black.dds"},
    {UI_LIST_STARTUP, 1, 0, UI_LOOK_BUSY, "save_icon00.dds"},
    {UI_LIST_STARTUP, 1, 0, UI_LOOK_BUSY, "save_icon01.dds"},
    {UI_LIST_STARTUP, 1, 0, UI_LOOK_BUSY, "save_icon02.dds"},
    {UI_LIST_STARTUP, 1, 0, UI_LOOK_BUSY, "save_icon03.dds"},
    {UI_LIST_STARTUP, 1, 0, UI_LOOK_BUSY, "save_icon04.dds"},
    {UI_LIST_STARTUP, 1, 0, UI_LOOK_BUSY, "save_icon05.dds"},
    {UI_LIST_STARTUP, 1, 0, UI_LOOK_BUSY, "save_icon06.dds"},
    {UI_LIST_STARTUP, 1, 0, UI_LOOK_BUSY, "save_icon07.dds"},
    {UI_LIST_STARTUP, 1, 0, UI_LOOK_BUSY, "load_icon01.dds"},
    {UI_LIST_STARTUP, 1, 0, UI_LOOK_BUSY, "load_icon02.dds"},
    {UI_LIST_STARTUP, 1, 0, UI_LOOK_BUSY, "load_icon03.dds"},
    {UI_LIST_STARTUP, 1, 0, UI_LOOK_BUSY, "load_icon04.dds"},
    {UI_LIST_STARTUP, 1, 0, UI_LOOK_BUSY, "load_icon05.dds"},
    {UI_LIST_STARTUP, 1, 0, UI_LOOK_BUSY, "load_icon06.dds"},
    {UI_LIST_STARTUP, 1, 0, UI_LOOK_BUSY, "load_icon07.dds"},
    {UI_LIST_STARTUP, 1, 0, UI_LOOK_BUSY, "load_icon08.dds"},

    // The front-end images: zombie, weapon and pick-up kinds, the rewards, the list furniture.
    {UI_LIST_FRONT_END, 2, 0, UI_LOOK_GUIDE, "zombie_type_normal.dds"},
    {UI_LIST_FRONT_END, 2, 0, UI_LOOK_GUIDE, "zombie_type_exploder.dds"},
    {UI_LIST_FRONT_END, 2, 0, UI_LOOK_GUIDE, "zombie_type_crazy.dds"},
    {UI_LIST_FRONT_END, 2, 0, UI_LOOK_GUIDE, "zombie_type_infected.dds"},
    {UI_LIST_FRONT_END, 2, 0, UI_LOOK_GUIDE, "zombie_type_tough.dds"},
    {UI_LIST_FRONT_END, 2, 0, UI_LOOK_GUIDE, "zombie_type_rusher.dds"},
    {UI_LIST_FRONT_END, 2, 0, UI_LOOK_GUIDE, "zombie_type_ballet.dds"},
    {UI_LIST_FRONT_END, 2, 0, UI_LOOK_GUIDE, "zombie_type_noxious.dds"},
    {UI_LIST_FRONT_END, 2, 0, UI_LOOK_GUIDE, "zombie_type_mystery.dds"},
    {UI_LIST_FRONT_END, 2, 0, UI_LOOK_GUIDE, "zombie_type_super.dds"},
    {UI_LIST_FRONT_END, 2, 0, UI_LOOK_GUIDE, "weapon_type_pistol.dds"},
    {UI_LIST_FRONT_END, 2, 0, UI_LOOK_GUIDE, "weapon_type_uzi.dds"},
    {UI_LIST_FRONT_END, 2, 0, UI_LOOK_GUIDE, "weapon_type_shotgun.dds"},
    {UI_LIST_FRONT_END, 2, 0, UI_LOOK_GUIDE, "weapon_type_gatlinggun.dds"},
    {UI_LIST_FRONT_END, 2, 0, UI_LOOK_GUIDE, "weapon_type_baseball.dds"},
    {UI_LIST_FRONT_END, 2, 0, UI_LOOK_GUIDE, "weapon_type_cricket.dds"},
    {UI_LIST_FRONT_END, 2, 0, UI_LOOK_GUIDE, "weapon_type_chainsaw.dds"},
    {UI_LIST_FRONT_END, 2, 0, UI_LOOK_GUIDE, "weapon_type_lawnmower.dds"},
    {UI_LIST_FRONT_END, 2, 0, UI_LOOK_GUIDE, "weapon_type_flamethrower.dds"},
    {UI_LIST_FRONT_END, 2, 0, UI_LOOK_GUIDE, "weapon_type_braingun.dds"},
    {UI_LIST_FRONT_END, 2, 0, UI_LOOK_GUIDE, "weapon_type_dancegun.dds"},
    {UI_LIST_FRONT_END, 2, 0, UI_LOOK_GUIDE, "weapon_type_torch.dds"},
    {UI_LIST_FRONT_END, 2, 0, UI_LOOK_GUIDE, "pickup_type_health.dds"},
    {UI_LIST_FRONT_END, 2, 0, UI_LOOK_GUIDE, "pickup_type_ammo.dds"},
    {UI_LIST_FRONT_END, 2, 0, UI_LOOK_GUIDE, "pickup_type_time.dds"},
    {UI_LIST_FRONT_END, 2, 0, UI_LOOK_GUIDE, "pickup_type_defense.dds"},
    {UI_LIST_FRONT_END, 2, 0, UI_LOOK_GUIDE, "pickup_type_speed.dds"},
    {UI_LIST_FRONT_END, 2, 0, UI_LOOK_GUIDE, "pickup_type_crate.dds"},
    {UI_LIST_FRONT_END, 2, 0, UI_LOOK_GUIDE, "pickup_type_jerry.dds"},
    {UI_LIST_FRONT_END, 2, 0, UI_LOOK_GUIDE, "pickup_type_rampage.dds"},
    {UI_LIST_FRONT_END, 2, 0, UI_LOOK_PLAIN, "unlock_render_main_char.dds"},
    {UI_LIST_FRONT_END, 2, 0, UI_LOOK_PLAIN, "unlock_render_second_char.dds"},
    {UI_LIST_FRONT_END, 2, 0, UI_LOOK_PLAIN, "unlock_render_ridur.dds"},
    {UI_LIST_FRONT_END, 2, 0, UI_LOOK_PLAIN, "unlock_sketch_main_char.dds"},
    {UI_LIST_FRONT_END, 2, 0, UI_LOOK_PLAIN, "unlock_concept_main_char_girlfriend.dds"},
    {UI_LIST_FRONT_END, 2, 0, UI_LOOK_PLAIN, "unlock_concept_levels.dds"},
    {UI_LIST_FRONT_END, 2, 0, UI_LOOK_PLAIN, "unlock_concept_weapons.dds"},
    {UI_LIST_FRONT_END, 2, 0, UI_LOOK_PLAIN, "unlock_concept_zombies.dds"},
    {UI_LIST_FRONT_END, 2, 0, UI_LOOK_PLAIN, "unlock_concept_superzombie.dds"},
    {UI_LIST_FRONT_END, 2, 0, UI_LOOK_PLAIN, "unlock_concept_props.dds"},
    {UI_LIST_FRONT_END, 2, 0, UI_LOOK_PLAIN, "zombie_artist.dds"},
    {UI_LIST_FRONT_END, 2, 0, UI_LOOK_PLAIN, "unlock_blackboard.dds"},
    {UI_LIST_FRONT_END, 2, 0, UI_LOOK_PORTRAIT, "unlock_bio_main_char.dds"},
    {UI_LIST_FRONT_END, 2, 0, UI_LOOK_PORTRAIT, "unlock_bio_second_char.dds"},
    {UI_LIST_FRONT_END, 2, 0, UI_LOOK_PORTRAIT, "unlock_bio_ridur.dds"},
    {UI_LIST_FRONT_END, 2, 0, UI_LOOK_PORTRAIT, "unlock_bio_locked.dds"},
    {UI_LIST_FRONT_END, 2, 0, UI_LOOK_PLAIN, "grammophone.dds"},
    {UI_LIST_FRONT_END, 2, 0, UI_LOOK_PLAIN, "padlock.dds"},
    {UI_LIST_FRONT_END, 2, 0, UI_LOOK_PLAIN, "arrow_left.dds"},
    {UI_LIST_FRONT_END, 2, 0, UI_LOOK_PLAIN, "arrow_right.dds"},
    {UI_LIST_FRONT_END, 2, 0, UI_LOOK_PLAIN, "arrow_up.dds"},
    {UI_LIST_FRONT_END, 2, 0, UI_LOOK_PLAIN, "arrow_down.dds"},
    {UI_LIST_FRONT_END_REST, 2, 0, UI_LOOK_CLOCK, "alarm_clock.dds"},
    {UI_LIST_FRONT_END_REST, 2, 0, UI_LOOK_PLAIN, "unlock_defend.dds"},
    {UI_LIST_FRONT_END_REST, 2, 0, UI_LOOK_PLAIN, "unlock_survive.dds"},
    {UI_LIST_FRONT_END_REST, 2, 0, UI_LOOK_PLAIN, "goggles.dds"},
    {UI_LIST_FRONT_END_REST, 2, 0, UI_LOOK_PLAIN, "zombie_artist.dds"},
    {UI_LIST_FRONT_END_REST, 2, 0, UI_LOOK_PLAIN, "ID_card.dds"},
    {UI_LIST_FRONT_END_REST, 2, 0, UI_LOOK_PLAIN, "Grammophone.dds"},
    {UI_LIST_FRONT_END_REST, 2, 0, UI_LOOK_PLAIN, "unlock_challenge.dds"},

    // The common images: the white square twice (the second the bars' default), medals, zombie skins, the
    // combo backdrop and the controller pictures.
    {UI_LIST_COMMON, 1, 0, UI_LOOK_WHITE, "white_square.dds"},
    {UI_LIST_COMMON, 1, 0, UI_LOOK_WHITE, "white_square.dds"},
    {UI_LIST_COMMON, 1, 0, UI_LOOK_UPPER, "game_over.dds"},
    {UI_LIST_COMMON, 1, 0, UI_LOOK_CLOCK, "alarm_clock.dds"},
    {UI_LIST_COMMON, 1, 0, UI_LOOK_PLAIN, "medal_bronze.dds"},
    {UI_LIST_COMMON, 1, 0, UI_LOOK_PLAIN, "medal_silver.dds"},
    {UI_LIST_COMMON, 1, 0, UI_LOOK_PLAIN, "medal_gold.dds"},
    {UI_LIST_COMMON, 1, 0, UI_LOOK_PLAIN, "medal_dev.dds"},
    {UI_LIST_COMMON, 1, 0, UI_LOOK_PLAIN, "medal_bronze_locked.dds"},
    {UI_LIST_COMMON, 1, 0, UI_LOOK_PLAIN, "medal_silver_locked.dds"},
    {UI_LIST_COMMON, 1, 0, UI_LOOK_PLAIN, "medal_gold_locked.dds"},
    {UI_LIST_COMMON, 1, 0, UI_LOOK_PLAIN, "medal_dev_locked.dds"},
    {UI_LIST_COMMON, 1, 0, UI_LOOK_PLAIN, "long_hair_burnt.dds"},
    {UI_LIST_COMMON, 1, 0, UI_LOOK_PLAIN, "quiff_burnt.dds"},
    {UI_LIST_COMMON, 1, 0, UI_LOOK_PLAIN, "rotten_burnt.dds"},
    {UI_LIST_COMMON, 1, 0, UI_LOOK_PLAIN, "shirt_burnt.dds"},
    {UI_LIST_COMMON, 1, 0, UI_LOOK_PLAIN, "burnt_suit.dds"},
    {UI_LIST_COMMON, 1, 0, UI_LOOK_PLAIN, "topless_burnt.dds"},
    {UI_LIST_COMMON, 1, 0, UI_LOOK_PLAIN, "longhair_diseased_diffuse.dds"},
    {UI_LIST_COMMON, 1, 0, UI_LOOK_PLAIN, "quiff_diseased_diffuse.dds"},
    {UI_LIST_COMMON, 1, 0, UI_LOOK_PLAIN, "rotten_diseased_diffuse.dds"},
    {UI_LIST_COMMON, 1, 0, UI_LOOK_PLAIN, "shirt_diseased_diffuse.dds"},
    {UI_LIST_COMMON, 1, 0, UI_LOOK_PLAIN, "suit_diseased_diffuse.dds"},
    {UI_LIST_COMMON, 1, 0, UI_LOOK_PLAIN, "Topless_diseased_diffuse.dds"},
    {UI_LIST_COMMON, 1, 0, UI_LOOK_PLAIN, "shirt_diffuse_02.dds"},
    {UI_LIST_COMMON, 1, 0, UI_LOOK_PLAIN, "suit_diffuse_02.dds"},
    {UI_LIST_COMMON, 1, 0, UI_LOOK_PLAIN, "topless_diffuse_02.dds"},
    {UI_LIST_COMMON, 1, 0, UI_LOOK_PLAIN, "shirt_diffuse_03.dds"},
    {UI_LIST_COMMON, 1, 0, UI_LOOK_PLAIN, "suit_diffuse_03.dds"},
    {UI_LIST_COMMON, 1, 0, UI_LOOK_PLAIN, "topless_diffuse_03.dds"},
    {UI_LIST_COMMON, 1, 0, UI_LOOK_PLAIN, "dynamite_diffuse_blue.dds"},
    {UI_LIST_COMMON, 1, 0, UI_LOOK_PLAIN, "dynamite_diffuse_yellow.dds"},
    {UI_LIST_COMMON, 1, 0, UI_LOOK_PLAIN, "rot_lookup.dds"},
    {UI_LIST_COMMON, 1, 0, UI_LOOK_PLAIN, "trek_uniform_diffuse.dds"},
    {UI_LIST_COMMON, 1, 0, UI_LOOK_PLAIN, "ballerina_diffuse.dds"},
    {UI_LIST_COMMON, 1, 0, UI_LOOK_PLAIN, "combo_background.dds"},
    {UI_LIST_COMMON, 1, 0, UI_LOOK_UPPER, "controller.dds"},
    {UI_LIST_COMMON, 1, 0, UI_LOOK_PLAIN, "xbox360_controller.dds"},
    {UI_LIST_COMMON, 1, 0, UI_LOOK_UPPER, "keyboard&mouse.dds"},

    // The HUD images: portraits, markers, stains, combo and weapon icons, the players' textures, the switch
    // lights, a second weapon row, zombie kinds and the award stars.
    {UI_LIST_HUD, 6, 0, UI_LOOK_HEAD, "head_icon_1.dds"},
    {UI_LIST_HUD, 6, 0, UI_LOOK_HEAD, "head_icon_2.dds"},
    {UI_LIST_HUD, 6, 0, UI_LOOK_HEAD, "head_icon_3.dds"},
    {UI_LIST_HUD, 6, 0, UI_LOOK_HEAD, "head_icon_4.dds"},
    {UI_LIST_HUD, 6, 0, UI_LOOK_HEAD, "head_icon_5.dds"},
    {UI_LIST_HUD, 6, 0, UI_LOOK_HEAD, "head_icon_6.dds"},
    {UI_LIST_HUD, 6, 0, UI_LOOK_HEAD, "head_icon_7.dds"},
    {UI_LIST_HUD, 6, 0, UI_LOOK_HEAD, "head_icon_8.dds"},
    {UI_LIST_HUD, 6, 0, UI_LOOK_HEAD, "head_icon_9.dds"},
    {UI_LIST_HUD, 6, 0, UI_LOOK_HEAD, "second_head_icon_1.dds"},
    {UI_LIST_HUD, 6, 0, UI_LOOK_HEAD, "second_head_icon_2.dds"},
    {UI_LIST_HUD, 6, 0, UI_LOOK_HEAD, "second_head_icon_3.dds"},
    {UI_LIST_HUD, 6, 0, UI_LOOK_HEAD, "second_head_icon_4.dds"},
    {UI_LIST_HUD, 6, 0, UI_LOOK_HEAD, "second_head_icon_5.dds"},
    {UI_LIST_HUD, 6, 0, UI_LOOK_HEAD, "second_head_icon_6.dds"},
    {UI_LIST_HUD, 6, 0, UI_LOOK_HEAD, "second_head_icon_7.dds"},
    {UI_LIST_HUD, 6, 0, UI_LOOK_HEAD, "second_head_icon_8.dds"},
    {UI_LIST_HUD, 6, 0, UI_LOOK_HEAD, "second_head_icon_9.dds"},
    {UI_LIST_HUD, 6, 0, UI_LOOK_PLAIN, "cursor.dds"},
    {UI_LIST_HUD, 6, 0, UI_LOOK_DARK_EDGE, "challenge7_dark.dds"},
    {UI_LIST_HUD, 6, 0, UI_LOOK_RED_EDGE, "player_hit.dds"},
    {UI_LIST_HUD, 6, 0, UI_LOOK_PLAIN, "compass.dds"},
    {UI_LIST_HUD, 6, 0, UI_LOOK_PLAIN, "disk.dds"},
    {UI_LIST_HUD, 6, 0, UI_LOOK_PLAIN, "ridur.dds"},
    {UI_LIST_HUD, 6, 0, UI_LOOK_PLAIN, "ridur_battered.dds"},
    {UI_LIST_HUD, 6, 0, UI_LOOK_PLAIN, "ridur_exhausted.dds"},
    {UI_LIST_HUD, 6, 0, UI_LOOK_PLAIN, "ridur_hit.dds"},
    {UI_LIST_HUD, 6, 0, UI_LOOK_PLAIN, "teddy_icon_1.dds"},
    {UI_LIST_HUD, 6, 0, UI_LOOK_PLAIN, "blob_shadow_subtractive.dds"},
    {UI_LIST_HUD, 6, 0, UI_LOOK_PLAIN, "dynamite_head_icon.dds"},
    {UI_LIST_HUD, 6, 0, UI_LOOK_PLAIN, "Second_Char_Diffuse.dds"},
    {UI_LIST_HUD, 6, 0, UI_LOOK_SPLAT, "blood stain_01.dds"},
    {UI_LIST_HUD, 6, 0, UI_LOOK_SPLAT, "blood stain_02.dds"},
    {UI_LIST_HUD, 6, 0, UI_LOOK_SPLAT, "blood stain_03.dds"},
    {UI_LIST_HUD, 6, 0, UI_LOOK_SPLAT, "blood stain_04.dds"},
    {UI_LIST_HUD, 6, 0, UI_LOOK_SPLAT, "blood stain_05.dds"},
    {UI_LIST_HUD, 6, 0, UI_LOOK_PLAIN, "burn_icon.dds"},
    {UI_LIST_HUD, 6, 0, UI_LOOK_PLAIN, "kill_icon.dds"},
    {UI_LIST_HUD, 6, 0, UI_LOOK_PLAIN, "combo_kill_count.dds"},
    {UI_LIST_HUD, 6, 0, UI_LOOK_PLAIN, "combo_bat.dds"},
    {UI_LIST_HUD, 6, 0, UI_LOOK_PLAIN, "combo_bat.dds"},
    {UI_LIST_HUD, 6, 0, UI_LOOK_PLAIN, "combo_chainsaw.dds"},
    {UI_LIST_HUD, 6, 0, UI_LOOK_PLAIN, "combo_gatling_gun.dds"},
    {UI_LIST_HUD, 6, 0, UI_LOOK_PLAIN, "combo_lawnmower.dds"},
    {UI_LIST_HUD, 6, 0, UI_LOOK_PLAIN, "combo_pistol.dds"},
    {UI_LIST_HUD, 6, 0, UI_LOOK_PLAIN, "combo_shotgun.dds"},
    {UI_LIST_HUD, 6, 0, UI_LOOK_PLAIN, "combo_uzi.dds"},
    {UI_LIST_HUD, 6, 0, UI_LOOK_BADGE, "torch_icon.dds"},
    {UI_LIST_HUD, 6, 0, UI_LOOK_BADGE, "baseball_bat_icon.dds"},
    {UI_LIST_HUD, 6, 0, UI_LOOK_BADGE, "chainsaw_icon.dds"},
    {UI_LIST_HUD, 6, 0, UI_LOOK_PIECE, "dynamite_icon.dds"},
    {UI_LIST_HUD, 6, 0, UI_LOOK_PIECE, "land_mine_icon.dds"},
    {UI_LIST_HUD, 6, 0, UI_LOOK_PIECE, "nitro_icon.dds"},
    {UI_LIST_HUD, 6, 0, UI_LOOK_BADGE, "gatling_gun_icon.dds"},
    {UI_LIST_HUD, 6, 0, UI_LOOK_BADGE, "lawnmower_icon.dds"},
    {UI_LIST_HUD, 6, 0, UI_LOOK_BADGE, "pistol_icon.dds"},
    {UI_LIST_HUD, 6, 0, UI_LOOK_BADGE, "shotgun_icon.dds"},
    {UI_LIST_HUD, 6, 0, UI_LOOK_BADGE, "baseball_bat_icon.dds"},
    {UI_LIST_HUD, 6, 0, UI_LOOK_BADGE, "Uzi_icon.dds"},
    {UI_LIST_HUD, 6, 0, UI_LOOK_BADGE, "flamethrower_icon.dds"},
    {UI_LIST_HUD, 6, 0, UI_LOOK_BADGE, "brain_gun_icon.dds"},
    {UI_LIST_HUD, 6, 0, UI_LOOK_BADGE, "dance gun_icon.dds"},
    {UI_LIST_HUD, 6, 0, UI_LOOK_BADGE, "cricket_bat_icon.dds"},
    {UI_LIST_HUD, 6, 1, UI_LOOK_PLAIN, "kill_icon.dds"},
    {UI_LIST_HUD, 6, 1, UI_LOOK_PLAIN, "burn_icon.dds"},
    {UI_LIST_HUD, 6, 0, UI_LOOK_PLAIN, "Main_Char_rampage.dds"},
    {UI_LIST_HUD, 6, 0, UI_LOOK_PLAIN, "Second_Char_rampage.dds"},
    {UI_LIST_HUD, 6, 0, UI_LOOK_PLAIN, "PushButton_light_ON.dds"},
    {UI_LIST_HUD, 6, 0, UI_LOOK_PLAIN, "PushButton_light_OFF.dds"},
    {UI_LIST_HUD, 6, 0, UI_LOOK_PLAIN, "PushButton_ON.dds"},
    {UI_LIST_HUD, 6, 0, UI_LOOK_PLAIN, "PushButton_OFF.dds"},
    {UI_LIST_HUD, 6, 0, UI_LOOK_BADGE, "baseball_bat_icon.dds"},
    {UI_LIST_HUD, 6, 0, UI_LOOK_BADGE, "cricket_bat_icon.dds"},
    {UI_LIST_HUD, 6, 0, UI_LOOK_BADGE, "chainsaw_icon.dds"},
    {UI_LIST_HUD, 6, 0, UI_LOOK_BADGE, "lawnmower_icon.dds"},
    {UI_LIST_HUD, 6, 0, UI_LOOK_BADGE, "pistol_icon.dds"},
    {UI_LIST_HUD, 6, 0, UI_LOOK_BADGE, "uzi_icon.dds"},
    {UI_LIST_HUD, 6, 0, UI_LOOK_BADGE, "shotgun_icon.dds"},
    {UI_LIST_HUD, 6, 0, UI_LOOK_BADGE, "gatling_gun_icon.dds"},
    {UI_LIST_HUD, 6, 0, UI_LOOK_PLAIN, "zombie_normal.dds"},
    {UI_LIST_HUD, 6, 0, UI_LOOK_PLAIN, "zombie_crazy.dds"},
    {UI_LIST_HUD, 6, 0, UI_LOOK_PLAIN, "zombie_ballet.dds"},
    {UI_LIST_HUD, 6, 0, UI_LOOK_PLAIN, "zombie_explode.dds"},
    {UI_LIST_HUD, 6, 0, UI_LOOK_PLAIN, "zombie_rusher.dds"},
    {UI_LIST_HUD, 6, 0, UI_LOOK_PLAIN, "zombie_mystery.dds"},
    {UI_LIST_HUD, 6, 0, UI_LOOK_PLAIN, "zombie_infected.dds"},
    {UI_LIST_HUD, 6, 0, UI_LOOK_PLAIN, "zombie_noxious.dds"},
    {UI_LIST_HUD, 6, 0, UI_LOOK_PLAIN, "zombie_masked.dds"},
    {UI_LIST_HUD, 6, 0, UI_LOOK_PLAIN, "zombie_super.dds"},
    {UI_LIST_HUD, 6, 0, UI_LOOK_STARS, "bronze_stars.dds"},
    {UI_LIST_HUD, 6, 0, UI_LOOK_STARS, "silver_stars.dds"},
    {UI_LIST_HUD, 6, 0, UI_LOOK_STARS, "gold_stars.dds"},
    {UI_LIST_HUD, 6, 0, UI_LOOK_STARS, "dev_stars.dds"},
    {UI_LIST_HUD, 6, 0, UI_LOOK_PLAIN, "loser_award.dds"},
};

inline constexpr int32_t UI_IMAGE_COUNT = (int32_t)(sizeof(UI_IMAGES) / sizeof(UI_IMAGES[0]));

constexpr bool UIImageSameName(const char* a, const char* b) {
    while (*a != 0 && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

// The row of the n-th (from 0) load of a file, -1 when there is none. Names compare exactly (case too).
constexpr int32_t UIImageRow(const char* file, int32_t n = 0) {
    for (int32_t row = 0; row < UI_IMAGE_COUNT; ++row) {
        if (UIImageSameName(UI_IMAGES[row].file, file) && n-- == 0) {
            return row;
        }
    }
    return -1;
}

// The reference a row loads into: its own, or for a row loaded "again" the first row of its file in its list.
constexpr int32_t UIImageReference(int32_t row) {
    if (row < 0 || row >= UI_IMAGE_COUNT || UI_IMAGES[row].again == 0) {
        return row;
    }
    for (int32_t first = 0; first < row; ++first) {
        if (UI_IMAGES[first].list == UI_IMAGES[row].list && UIImageSameName(UI_IMAGES[first].file, UI_IMAGES[row].file)) {
            return first;
        }
    }
    return row;
}

// The references other parts of the user interface read by name.
namespace UIImage {
inline constexpr int32_t PAD_ATLAS = UIImageRow("xbox_buttons_and_icons.dds");
inline constexpr int32_t BUTTON_ATLAS = UIImageRow("pc_buttons_and_icons.dds");
inline constexpr int32_t MENU_ATLAS = UIImageRow("pc_menu_buttons_and_icons.dds");
inline constexpr int32_t TITLE_LOGO = UIImageRow("Title_logo.dds");
inline constexpr int32_t FIRST_SAVE_ICON = UIImageRow("save_icon00.dds", 1);     // slot 1's; 0 is slot 3's
inline constexpr int32_t FIRST_LOAD_ICON = UIImageRow("load_icon01.dds");
inline constexpr int32_t BUSY_FRAMES = 8;
inline constexpr int32_t WHITE_SQUARE = UIImageRow("white_square.dds", 0);
inline constexpr int32_t BAR_WHITE_SQUARE = UIImageRow("white_square.dds", 1);
inline constexpr int32_t MEDALS[4] = {UIImageRow("medal_bronze.dds"), UIImageRow("medal_silver.dds"),
                                      UIImageRow("medal_gold.dds"), UIImageRow("medal_dev.dds")};
// The player textures of the HUD list, by file name.
inline constexpr const char* PLAYER_TEXTURES[3] = {"Main_Char_rampage.dds", "Second_Char_rampage.dds",
                                                   "Second_Char_Diffuse.dds"};
} // namespace UIImage

static_assert(UIImage::FIRST_SAVE_ICON + 7 == UIImageRow("save_icon07.dds"), "the save icons are in a row");
static_assert(UIImage::FIRST_LOAD_ICON + 7 == UIImageRow("load_icon08.dds"), "the load icons are in a row");
static_assert(UIImageReference(UIImageRow("kill_icon.dds", 1)) == UIImageRow("kill_icon.dds"),
              "the second kill icon load fills the first reference");
