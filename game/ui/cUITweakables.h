/*
 * Declares the user interface's tunable values from one macro table, so that each name, kind and
 * default is written once. The table takes another macro as its parameter and applies it to its
 * rows: here that macro makes extern declarations, and in cUITweakables.cpp two others make the
 * definitions and the list of addresses, in the same row order. Code can read a value directly
 * through its object in namespace tweak, while registration walks the list UI_TWEAKABLES and
 * passes the same objects to a registry by pointer. The objects hold their defaults before
 * registration, so reading one does not depend on that call.
 */
#pragma once

#include "game/core/tweak/cTweakable.h"

// A forward declaration is enough, because this header names the registry just as a reference
// parameter. The many files that include it to read a value are thus spared the registry's header;
// cUITweakables.cpp, which calls Register, includes it itself.
class cTweakableRegistry;

/*
===============================================================================

    The user interface's tweakables

    Every layout position, size, timing and HUD constant of the user
    interface, each a static object in namespace tweak named as the
    tweakable itself and holding its default from the start. Positions and
    sizes are virtual pixels of the 640 x 480 screen, times seconds. The
    layout reads the current value each time it is used, so a script that
    sets one moves the element at its next set-up:

        image.SetSizePixels(tweak::kfMusicImageSizeX.GetFloat(), tweak::kfMusicImageSizeY.GetFloat());

    VRDX_UI_TWEAKABLES is the one table of (kind, name, default);
    RegisterUITweakables is the user interface's registration call, the
    last of the subsystems' (cSubsystemTweakables::ui), run by the game's
    Init after the core's.

===============================================================================
*/

// X(kind, name, default) for every tweakable of the user interface, kind one of INT, FLOAT, BOOL, STRING.
#define VRDX_UI_TWEAKABLES(X)                                                                                 \
    /* Results page: zombie kills per kind for each medal. */                                                 \
    X(INT, kiZombieNormalBronze, 10)                                                                          \
    X(INT, kiZombieNormalSilver, 30)                                                                          \
    X(INT, kiZombieNormalGold, 50)                                                                            \
    X(INT, kiZombieNormalDev, 100)                                                                            \
    X(INT, kiZombieCrazyBronze, 10)                                                                           \
    X(INT, kiZombieCrazySilver, 30)                                                                           \
    X(INT, kiZombieCrazyGold, 50)                                                                             \
    X(INT, kiZombieCrazyDev, 100)                                                                             \
    X(INT, kiZombieBalletBronze, 10)                                                                          \
    X(INT, kiZombieBalletSilver, 30)                                                                          \
    X(INT, kiZombieBalletGold, 50)                                                                            \
    X(INT, kiZombieBalletDev, 100)                                                                            \
    X(INT, kiZombieExplodeBronze, 10)                                                                         \
    X(INT, kiZombieExplodeSilver, 30)                                                                         \
    X(INT, kiZombieExplodeGold, 50)                                                                           \
    X(INT, kiZombieExplodeDev, 100)                                                                           \
    X(INT, kiZombieRusherBronze, 10)                                                                          \
    X(INT, kiZombieRusherSilver, 30)                                                                          \
    X(INT, kiZombieRusherGold, 50)                                                                            \
    X(INT, kiZombieRusherDev, 100)                                                                            \
    X(INT, kiZombieMysteryBronze, 10)                                                                         \
    X(INT, kiZombieMysterySilver, 30)                                                                         \
    X(INT, kiZombieMysteryGold, 50)                                                                           \
    X(INT, kiZombieMysteryDev, 100)                                                                           \
    X(INT, kiZombieNoxiousBronze, 10)                                                                         \
    X(INT, kiZombieNoxiousSilver, 30)                                                                         \
    X(INT, kiZombieNoxiousGold, 50)                                                                           \
    X(INT, kiZombieNoxiousDev, 100)                                                                           \
    X(INT, kiZombieInfectedBronze, 10)                                                                        \
    X(INT, kiZombieInfectedSilver, 30)                                                                        \
    X(INT, kiZombieInfectedGold, 50)                                                                          \
    X(INT, kiZombieInfectedDev, 100)                                                                          \
    X(INT, kiZombieMaskedBronze, 10)                                                                          \
    X(INT, kiZombieMaskedSilver, 30)                                                                          \
    X(INT, kiZombieMaskedGold, 50)                                                                            \
    X(INT, kiZombieMaskedDev, 100)                                                                            \
    X(INT, kiZombieSuperBronze, 10)                                                                           \
    X(INT, kiZombieSuperSilver, 30)                                                                           \
    X(INT, kiZombieSuperGold, 50)                                                                             \
    X(INT, kiZombieSuperDev, 100)                                                                             \
    /* Combos, five entries per kind. */                                                                      \
    X(INT, iBonusScoreFireCount, 200)                                                                         \
    X(FLOAT, fComboMaxTimeTargetFireCount, 0.0f)                                                              \
    X(FLOAT, fDecayTimeFireCount, 1.0f)                                                                       \
    X(FLOAT, fComboAddTimeFireCount, 5.0f)                                                                    \
    X(INT, iComboRewardScoreFireCount, 2000)                                                                  \
    X(INT, iBonusScoreKillCount, 200)                                                                         \
    X(FLOAT, fComboMaxTimeTargetKillCount, 0.0f)                                                              \
    X(FLOAT, fDecayTimeKillCount, 1.0f)                                                                       \
    X(FLOAT, fComboAddTimeKillCount, 5.0f)                                                                    \
    X(INT, iComboRewardScoreKillCount, 2000)                                                                  \
    X(INT, iBonusScoreBaseballBat, 200)                                                                       \
    X(FLOAT, fComboMaxTimeTargetBaseballBat, 0.0f)                                                            \
    X(FLOAT, fDecayTimeBaseballBat, 0.5f)                                                                     \
    X(FLOAT, fComboAddTimeBaseballBat, 2.0f)                                                                  \
    X(INT, iComboRewardScoreBaseballBat, 2000)                                                                \
    X(INT, iBonusScoreCricketBat, 200)                                                                        \
    X(FLOAT, fComboMaxTimeTargetCricketBat, 0.0f)                                                             \
    X(FLOAT, fDecayTimeCricketBat, 1.0f)                                                                      \
    X(FLOAT, fComboAddTimeCricketBat, 5.0f)                                                                   \
    X(INT, iComboRewardScoreCricketBat, 2000)                                                                 \
    X(INT, iBonusScoreTorch, 200)                                                                             \
    X(FLOAT, fComboMaxTimeTargetTorch, 0.0f)                                                                  \
    X(FLOAT, fDecayTimeTorch, 1.0f)                                                                           \
    X(FLOAT, fComboAddTimeTorch, 5.0f)                                                                        \
    X(INT, iComboRewardScoreTorch, 2000)                                                                      \
    X(INT, iBonusScoreChainsaw, 200)                                                                          \
    X(FLOAT, fComboMaxTimeTargetChainsaw, 0.0f)                                                               \
    X(FLOAT, fDecayTimeChainsaw, 1.0f)                                                                        \
    X(FLOAT, fComboAddTimeChainsaw, 5.0f)                                                                     \
    X(INT, iComboRewardScoreChainsaw, 2000)                                                                   \
    X(INT, iBonusScoreDynamite, 200)                                                                          \
    X(FLOAT, fComboMaxTimeTargetDynamite, 0.0f)                                                               \
    X(FLOAT, fDecayTimeDynamite, 1.0f)                                                                        \
    X(FLOAT, fComboAddTimeDynamite, 5.0f)                                                                     \
    X(INT, iComboRewardScoreDynamite, 2000)                                                                   \
    X(INT, iBonusScoreGatling, 200)                                                                           \
    X(FLOAT, fComboMaxTimeTargetGatling, 0.0f)                                                                \
    X(FLOAT, fDecayTimeGatling, 1.0f)                                                                         \
    X(FLOAT, fComboAddTimeGatling, 5.0f)                                                                      \
    X(INT, iComboRewardScoreGatling, 2000)                                                                    \
    X(INT, iBonusScoreLawnmower, 200)                                                                         \
    X(FLOAT, fComboMaxTimeTargetLawnmower, 0.0f)                                                              \
    X(FLOAT, fDecayTimeLawnmower, 1.0f)                                                                       \
    X(FLOAT, fComboAddTimeLawnmower, 5.0f)                                                                    \
    X(INT, iComboRewardScoreLawnmower, 2000)                                                                  \
    X(INT, iBonusScorePistol, 200)                                                                            \
    X(FLOAT, fComboMaxTimeTargetPistol, 0.0f)                                                                 \
    X(FLOAT, fDecayTimePistol, 1.0f)                                                                          \
    X(FLOAT, fComboAddTimePistol, 5.0f)                                                                       \
    X(INT, iComboRewardScorePistol, 2000)                                                                     \
    X(INT, iBonusScoreShotgun, 200)                                                                           \
    X(FLOAT, fComboMaxTimeTargetShotgun, 0.0f)                                                                \
    X(FLOAT, fDecayTimeShotgun, 1.0f)                                                                         \
    X(FLOAT, fComboAddTimeShotgun, 5.0f)                                                                      \
    X(INT, iComboRewardScoreShotgun, 2000)                                                                    \
    X(INT, iBonusScoreDancingZombies, 200)                                                                    \
    X(FLOAT, fComboMaxTimeTargetDancingZombies, 0.0f)                                                         \
    X(FLOAT, fDecayTimeDancingZombies, 1.0f)                                                                  \
    X(FLOAT, fComboAddTimeDancingZombies, 5.0f)                                                               \
    X(INT, iComboRewardScoreDancingZombies, 2000)                                                             \
    X(INT, iBonusScoreUzi, 200)                                                                               \
    X(FLOAT, fComboMaxTimeTargetUzi, 0.0f)                                                                    \
    X(FLOAT, fDecayTimeUzi, 1.0f)                                                                             \
    X(FLOAT, fComboAddTimeUzi, 5.0f)                                                                          \
    X(INT, iComboRewardScoreUzi, 2000)                                                                        \
    /* Single-play level settings. */                                                                         \
    X(BOOL, bTutorialMultiCount, false)                                                                       \
    X(INT, iMultiCountTarget, 50)                                                                             \
    /* In-game HUD. */                                                                                        \
    X(FLOAT, kfScriptTextX, 320.0f)                                                                           \
    X(FLOAT, kfScriptTextY, 240.0f)                                                                           \
    X(FLOAT, kfScriptTextDisplayTime, 0.0f)                                                                   \
    X(STRING, kacScriptText, "Text not set")                                                                  \
    X(INT, kiScriptTextID, 1)                                                                                 \
    X(FLOAT, kfScriptTextFlashParam, 0.5f)                                                                    \
    X(BOOL, kbScriptSound, false)                                                                             \
    X(STRING, kacScriptSoundEvent, "MenuLock")                                                                \
    X(FLOAT, kfWaveTextX, 320.0f)                                                                             \
    X(FLOAT, kfWaveTextY, 95.0f)                                                                              \
    X(FLOAT, kfWaveTextDisplayTime, 0.0f)                                                                     \
    X(BOOL, kbWaveCountIncrement, false)                                                                      \
    X(BOOL, kbTutorialText, false)                                                                            \
    X(BOOL, kbInvincible, false)                                                                              \
    X(BOOL, bDisableHUDHealth, false)                                                                         \
    X(BOOL, bDisableHUDScore, false)                                                                          \
    X(BOOL, bDisableHUDEvents, false)                                                                         \
    X(BOOL, bDisableHUDWeapons, false)                                                                        \
    X(BOOL, bDisableHUDBloodSplat, false)                                                                     \
    X(BOOL, bDisableHUDDynamite, false)                                                                       \
    X(BOOL, bDisableHUDTime, false)                                                                           \
    X(BOOL, bDisableHUDDefenseHealth, false)                                                                  \
    X(BOOL, bDisableHUDRadar, false)                                                                          \
    X(BOOL, bDisableHUDMedals, false)                                                                         \
    X(BOOL, bDisableHUDButton, false)                                                                         \
    X(BOOL, bDisableHUDCombos, false)                                                                         \
    /* Level selection, challenge selection, co-operative level selection and biography pages. */             \
    X(FLOAT, kfArcadeHighScorePosX, 320.0f)                                                                   \
    X(FLOAT, kfArcadeHighScorePosY, 360.0f)                                                                   \
    X(FLOAT, kfBioImagePosX, 170.0f)                                                                          \
    X(FLOAT, kfBioImagePosY, 112.0f)                                                                          \
    X(FLOAT, kfBioImageSizeX, 128.0f)                                                                         \
    X(FLOAT, kfBioImageSizeY, 128.0f)                                                                         \
    X(FLOAT, kfBioDescriptionTextPosX, 320.0f)                                                                \
    X(FLOAT, kfBioDescriptionTextPosY, 132.0f)                                                                \
    X(FLOAT, kfBioDescriptionMargin, 256.0f)                                                                  \
    X(FLOAT, kfBioNameTextPosX, 420.0f)                                                                       \
    X(FLOAT, kfBioNameTextPosY, 112.0f)                                                                       \
    X(FLOAT, kfLeftArrowPosX, 60.0f)                                                                          \
    X(FLOAT, kfLeftArrowPosY, 240.0f)                                                                         \
    X(FLOAT, kfRightArrowPosX, 580.0f)                                                                        \
    X(FLOAT, kfRightArrowPosY, 240.0f)                                                                        \
    X(FLOAT, kfChallengeHighScorePosX, 320.0f)                                                                \
    X(FLOAT, kfChallengeHighScorePosY, 320.0f)                                                                \
    X(FLOAT, kfCoopHighScoreX, 320.0f)                                                                        \
    X(FLOAT, kfCoopHighScoreY, 350.0f)                                                                        \
    /* Credits page and the gameplay group's dark vignette. */                                                \
    X(FLOAT, kfCreditStartX, 320.0f)                                                                          \
    X(FLOAT, kfCreditStartY, 500.0f)                                                                          \
    X(FLOAT, kfCreditLineSpacing, 30.0f)                                                                      \
    X(FLOAT, kfCreditScrollSpeed, 20.0f)                                                                      \
    X(FLOAT, kfLowerAlphaStartY, 420.0f)                                                                      \
    X(FLOAT, kfLowerAlphaStopY, 400.0f)                                                                       \
    X(FLOAT, kfUpperAlphaStartY, 100.0f)                                                                      \
    X(FLOAT, kfUpperAlphaStopY, 80.0f)                                                                        \
    X(BOOL, bEnableDarkVignette, false)                                                                       \
    X(FLOAT, fDarkVignetteAlpha, 1.0f)                                                                        \
    /* Music player page. */                                                                                  \
    X(FLOAT, kfMusicArrowSizeX, 16.0f)                                                                        \
    X(FLOAT, kfMusicArrowSizeY, 16.0f)                                                                        \
    X(FLOAT, kfTrackTextPosX, 320.0f)                                                                         \
    X(FLOAT, kfTrackTextPosY, 180.0f)                                                                         \
    X(FLOAT, kfMenuTrackPosX, 320.0f)                                                                         \
    X(FLOAT, kfMenuTrackPosY, 200.0f)                                                                         \
    X(FLOAT, kfMenuPlayPosX, 320.0f)                                                                          \
    X(FLOAT, kfMenuPlayPosY, 260.0f)                                                                          \
    X(FLOAT, kfMusicImagePosX, 160.0f)                                                                        \
    X(FLOAT, kfMusicImagePosY, 360.0f)                                                                        \
    X(FLOAT, kfMusicImageSizeX, 64.0f)                                                                        \
    X(FLOAT, kfMusicImageSizeY, 64.0f)                                                                        \
    /* Leaderboard page: rows, then filters. */                                                               \
    X(FLOAT, kfNamePosX, 170.0f)                                                                              \
    X(FLOAT, kfRankPosX, 100.0f)                                                                              \
    X(FLOAT, kfScorePosX, 540.0f)                                                                             \
    X(FLOAT, kfRowOffsetY, 20.0f)                                                                             \
    X(FLOAT, kfRowStartPosY, 180.0f)                                                                          \
    X(FLOAT, kfFilterPosX, 160.0f)                                                                            \
    X(FLOAT, kfFilterPosY, 145.0f)                                                                            \
    X(FLOAT, kfDifficultyPosX, 320.0f)                                                                        \
    X(FLOAT, kfDifficultyPosY, 145.0f)                                                                        \
    X(FLOAT, kfModePosX, 480.0f)                                                                              \
    X(FLOAT, kfModePosY, 145.0f)                                                                              \
    /* Medal totals page (CPos: the gold medal alone in the centre). */                                       \
    X(FLOAT, kfTotalBronzeMedalPosX, 240.0f)                                                                  \
    X(FLOAT, kfTotalBronzeMedalPosY, 270.0f)                                                                  \
    X(FLOAT, kfTotalBronzeTextPosX, 240.0f)                                                                   \
    X(FLOAT, kfTotalBronzeTextPosY, 300.0f)                                                                   \
    X(FLOAT, kfTotalSilverMedalPosX, 400.0f)                                                                  \
    X(FLOAT, kfTotalSilverMedalPosY, 270.0f)                                                                  \
    X(FLOAT, kfTotalSilverTextPosX, 400.0f)                                                                   \
    X(FLOAT, kfTotalSilverTextPosY, 300.0f)                                                                   \
    X(FLOAT, kfTotalGoldMedalPosX, 240.0f)                                                                    \
    X(FLOAT, kfTotalGoldMedalPosY, 350.0f)                                                                    \
    X(FLOAT, kfTotalGoldTextPosX, 240.0f)                                                                     \
    X(FLOAT, kfTotalGoldTextPosY, 380.0f)                                                                     \
    X(FLOAT, kfTotalGoldMedalCPosX, 320.0f)                                                                   \
    X(FLOAT, kfTotalGoldMedalCPosY, 350.0f)                                                                   \
    X(FLOAT, kfTotalGoldTextCPosX, 320.0f)                                                                    \
    X(FLOAT, kfTotalGoldTextCPosY, 380.0f)                                                                    \
    X(FLOAT, kfTotalDevMedalPosX, 400.0f)                                                                     \
    X(FLOAT, kfTotalDevMedalPosY, 350.0f)                                                                     \
    X(FLOAT, kfTotalDevTextPosX, 400.0f)                                                                      \
    X(FLOAT, kfTotalDevTextPosY, 380.0f)                                                                      \
    /* Reward pop-up and the HUD button prompt. */                                                            \
    X(FLOAT, kfCalculateScoreTime, 0.7f)                                                                      \
    X(FLOAT, kfDisplayScoreTime, 0.7f)                                                                        \
    X(FLOAT, kfComboFadeTime, 0.7f)                                                                           \
    X(FLOAT, kfRewardSizeX, 75.0f)                                                                            \
    X(FLOAT, kfRewardSizeY, 75.0f)                                                                            \
    X(BOOL, kbHUDButtonEnabled, false)                                                                        \
    /* HUD switch counter. */                                                                                 \
    X(FLOAT, kfHUDSwitchPosX, 320.0f)                                                                         \
    X(FLOAT, kfHUDSwitchPosY, 96.0f)                                                                          \
    X(FLOAT, kfHUDSwitchSizeX, 64.0f)                                                                         \
    X(FLOAT, kfHUDSwitchSizeY, 64.0f)                                                                         \
    X(FLOAT, kfHUDCount1PosX, 280.0f)                                                                         \
    X(FLOAT, kfHUDCount1PosY, 48.0f)                                                                          \
    X(FLOAT, kfHUDCount1SizeX, 32.0f)                                                                         \
    X(FLOAT, kfHUDCount1SizeY, 32.0f)                                                                         \
    X(FLOAT, kfHUDCount2PosX, 320.0f)                                                                         \
    X(FLOAT, kfHUDCount2PosY, 48.0f)                                                                          \
    X(FLOAT, kfHUDCount2SizeX, 32.0f)                                                                         \
    X(FLOAT, kfHUDCount2SizeY, 32.0f)                                                                         \
    X(FLOAT, kfHUDCount3PosX, 360.0f)                                                                         \
    X(FLOAT, kfHUDCount3PosY, 48.0f)                                                                          \
    X(FLOAT, kfHUDCount3SizeX, 32.0f)                                                                         \
    X(FLOAT, kfHUDCount3SizeY, 32.0f)                                                                         \
    /* HUD low-life warning, timer, medal, high score, score and lives. */                                    \
    X(INT, iHealthLowStart, 4)                                                                                \
    X(FLOAT, kfDisplayTimerMax, 3.0f)                                                                         \
    X(FLOAT, kfMedalSizeX, 64.0f)                                                                             \
    X(FLOAT, kfMedalSizeY, 64.0f)                                                                             \
    X(INT, iNewLifeScoreInc, 30000)                                                                           \
    X(BOOL, bCanGainLives, true)                                                                              \
    X(INT, iScoreFireStart, 20000)                                                                            \
    X(INT, iMaxPlayerLives, 10)                                                                               \
    X(BOOL, bDisableHUDHighscore, false)                                                                      \
    X(BOOL, bIsTimedTutorial, false)                                                                          \
    X(BOOL, bIsTimedTutorialStarted, false)                                                                   \
    /* Combo medal thresholds. */                                                                             \
    X(INT, kiComboDev, 100)                                                                                   \
    X(INT, kiComboGold, 70)                                                                                   \
    X(INT, kiComboSilver, 40)                                                                                 \
    X(INT, kiComboBronze, 20)                                                                                 \
    /* Registered and not read by the program (scripts may still set them). */                                \
    X(FLOAT, kfTitleTextPosX, 320.0f)                                                                         \
    X(FLOAT, kfTitleTextPosY, 40.0f)                                                                          \
    X(FLOAT, kfTooltipTextPosX, 322.0f)                                                                       \
    X(FLOAT, kfTooltipTextPosY, 448.0f)                                                                       \
    X(FLOAT, kfMusicStarSizeX, 88.0f)                                                                         \
    X(FLOAT, kfMusicStarSizeY, 88.0f)                                                                         \
    X(FLOAT, kfScoreLowerAlphaStartY, 380.0f)                                                                 \
    X(FLOAT, kfScoreLowerAlphaStopY, 375.0f)                                                                  \
    X(FLOAT, kfScoreUpperAlphaStartY, 180.0f)                                                                 \
    X(FLOAT, kfScoreUpperAlphaStopY, 175.0f)                                                                  \
    X(FLOAT, kfPlayerNamePosX, 170.0f)                                                                        \
    X(FLOAT, kfPlayerNamePosY, 400.0f)                                                                        \
    X(FLOAT, kfPlayerRankPosX, 100.0f)                                                                        \
    X(FLOAT, kfPlayerRankPosY, 400.0f)                                                                        \
    X(FLOAT, kfPlayerScorePosX, 540.0f)                                                                       \
    X(FLOAT, kfPlayerScorePosY, 400.0f)                                                                       \
    X(FLOAT, kfModeSelectPosX, 320.0f)                                                                        \
    X(FLOAT, kfModeSelectPosY, 90.0f)                                                                         \
    X(FLOAT, kfScoreScrollSpeed, 250.0f)                                                                      \
    X(FLOAT, kfScoreUpArrowPosX, 320.0f)                                                                      \
    X(FLOAT, kfScoreUpArrowPosY, 90.0f)                                                                       \
    X(FLOAT, kfScoreUpArrowSizeX, 24.0f)                                                                      \
    X(FLOAT, kfScoreUpArrowSizeY, 24.0f)                                                                      \
    X(FLOAT, kfScoreDownArrowPosX, 320.0f)                                                                    \
    X(FLOAT, kfScoreDownArrowPosY, 395.0f)                                                                    \
    X(FLOAT, kfScoreDownArrowSizeX, 24.0f)                                                                    \
    X(FLOAT, kfScoreDownArrowSizeY, 24.0f)                                                                    \
    X(FLOAT, kfWoodsTextPosX, 220.0f)                                                                         \
    X(FLOAT, kfWoodsTextPosY, 240.0f)                                                                         \
    X(FLOAT, kfGraveyardTextPosX, 220.0f)                                                                     \
    X(FLOAT, kfGraveyardTextPosY, 280.0f)                                                                     \
    X(FLOAT, kfSuburbiaTextPosX, 220.0f)                                                                      \
    X(FLOAT, kfSuburbiaTextPosY, 320.0f)                                                                      \
    X(FLOAT, kfDriveInTextPosX, 220.0f)                                                                       \
    X(FLOAT, kfDriveInTextPosY, 360.0f)                                                                       \
    X(FLOAT, kfArmyBaseTextPosX, 220.0f)                                                                      \
    X(FLOAT, kfArmyBaseTextPosY, 400.0f)                                                                      \
    X(FLOAT, kfSecretLabTextPosX, 220.0f)                                                                     \
    X(FLOAT, kfSecretLabTextPosY, 440.0f)                                                                     \
    X(FLOAT, kfFreeTextPosX, 280.0f)                                                                          \
    X(FLOAT, kfFreeTextPosY, 200.0f)                                                                          \
    X(FLOAT, kfTimedTextPosX, 380.0f)                                                                         \
    X(FLOAT, kfTimedTextPosY, 200.0f)                                                                         \
    X(FLOAT, kfDefenseTextPosX, 480.0f)                                                                       \
    X(FLOAT, kfDefenseTextPosY, 200.0f)                                                                       \
    X(FLOAT, kfTableMedalSizeX, 32.0f)                                                                        \
    X(FLOAT, kfTableMedalSizeY, 32.0f)                                                                        \
    X(FLOAT, kfChallengeMedalOffset, 60.0f)                                                                   \
    X(FLOAT, kfChallenge1PosX, 200.0f)                                                                        \
    X(FLOAT, kfChallenge1PosY, 240.0f)                                                                        \
    X(FLOAT, kfChallenge2PosX, 200.0f)                                                                        \
    X(FLOAT, kfChallenge2PosY, 280.0f)                                                                        \
    X(FLOAT, kfChallenge3PosX, 200.0f)                                                                        \
    X(FLOAT, kfChallenge3PosY, 320.0f)                                                                        \
    X(FLOAT, kfChallenge4PosX, 200.0f)                                                                        \
    X(FLOAT, kfChallenge4PosY, 360.0f)                                                                        \
    X(FLOAT, kfChallenge5PosX, 200.0f)                                                                        \
    X(FLOAT, kfChallenge5PosY, 400.0f)                                                                        \
    X(FLOAT, kfChallenge6PosX, 420.0f)                                                                        \
    X(FLOAT, kfChallenge6PosY, 240.0f)                                                                        \
    X(FLOAT, kfChallenge7PosX, 420.0f)                                                                        \
    X(FLOAT, kfChallenge7PosY, 280.0f)                                                                        \
    X(FLOAT, kfChallenge8PosX, 420.0f)                                                                        \
    X(FLOAT, kfChallenge8PosY, 320.0f)                                                                        \
    X(FLOAT, kfChallenge9PosX, 420.0f)                                                                        \
    X(FLOAT, kfChallenge9PosY, 360.0f)                                                                        \
    X(FLOAT, kfChallenge10PosX, 420.0f)                                                                       \
    X(FLOAT, kfChallenge10PosY, 400.0f)                                                                       \
    X(FLOAT, kfRewardPosX, 192.0f)                                                                            \
    X(FLOAT, kfRewardPosY, 336.0f)                                                                            \
    X(FLOAT, kfRewardTextPosX, 320.0f)                                                                        \
    X(FLOAT, kfRewardTextPosY, 410.0f)                                                                        \
    X(FLOAT, fDefenceHealthFireStart, 0.3f)                                                                   \
    X(FLOAT, kfDynamiteImageSizeX, 75.0f)                                                                     \
    X(FLOAT, kfDynamiteImageSizeY, 75.0f)                                                                     \
    X(FLOAT, kfDynamiteImagePosX, 540.0f)                                                                     \
    X(FLOAT, kfDynamiteImagePosY, 435.0f)                                                                     \
    X(FLOAT, kfMultiPlayerDynamiteImageSizeX, 60.0f)                                                          \
    X(FLOAT, kfMultiPlayerDynamiteImageSizeY, 60.0f)                                                          \
    X(FLOAT, kfMultiPlayerDynamitePosY, 320.0f)                                                               \
    X(FLOAT, kfPlayer1DynamitePosX, 105.0f)                                                                   \
    X(FLOAT, kfPlayer2DynamitePosX, 195.0f)                                                                   \
    X(FLOAT, fDynamiteFireStart, 5.0f)                                                                        \
    X(INT, iHealthFireStart, 4)                                                                               \
    X(FLOAT, kfMedalPosX, 320.0f)                                                                             \
    X(FLOAT, kfMedalPosY, 420.0f)                                                                             \
    X(FLOAT, fTimeFireStarts, 30.0f)

// The kind column chooses the class of the object and nothing else. It is pasted onto the end of
// this prefix, so each kind used in the table needs a macro here; a row with an unknown kind
// leaves an undeclared type name and stops the build. INT, FLOAT and BOOL all give cTweakable, so
// what the constructor learns of a value's type comes from the literal in the row: X(INT,
// iHealthLowStart, 4) is built from the text "iHealthLowStart" and the int 4.
#define VRDX_UI_TWEAKABLE_CLASS_INT cTweakable
// A FLOAT row needs a float literal, as in X(FLOAT, kfRowOffsetY, 20.0f), because the word FLOAT
// is used up in choosing the class and does not convert the value. Written as 20, the row would
// still compile to the same class but pass an int to the constructor, just as an INT row does.
// Whole numbers and zero keep the suffix for this reason, as 0.0f does in kfScriptTextDisplayTime.
#define VRDX_UI_TWEAKABLE_CLASS_FLOAT cTweakable
// BOOL rows likewise rely on the literals true and false; a 0 or 1 would reach the constructor as
// an int. As the three kinds share one class, the C++ type of an object does not show which kind
// it is, and the compiler cannot point out a reader that takes the wrong one. Whoever reads a
// value, or changes the kind of a row, has to go by the table and check the places that use the
// name.
#define VRDX_UI_TWEAKABLE_CLASS_BOOL cTweakable
// Text rows, such as kacScriptText with its default "Text not set", get a class of their own. It
// has to derive from cTweakable, because UI_TWEAKABLES stores the address of each object as a
// cTweakable pointer and registration sees them through that type alone. Its constructor must also
// accept a string literal during constant initialisation, or the constinit definition would not
// compile.
#define VRDX_UI_TWEAKABLE_CLASS_STRING cStringTweakable
// The value parameter is unused but has to be there, since the table passes three arguments to
// whatever macro it is given. A declaration carries no default; the one that counts is compiled
// into the definition in cUITweakables.cpp. constinit stands on both, as the language asks for it
// on the definition once a declaration has it. It makes the compiler reject a default that would
// need code to run at start-up, so a static object of another file can read a tweakable in its
// constructor, whatever the order in which files are initialised.
#define VRDX_DECLARE_UI_TWEAKABLE(kind, name, value) extern constinit VRDX_UI_TWEAKABLE_CLASS_##kind name;

namespace tweak {
// The first row, X(INT, kiZombieNormalBronze, 10), becomes extern constinit cTweakable
// kiZombieNormalBronze; and the others follow the same pattern. A new tweakable needs one new row
// and no other edit. Each row but the last must end in a backslash, and notes between rows must be
// block comments: a line comment ending in a backslash would swallow the next row. A name used
// twice with the same class passes here, where extern may be repeated, but fails in
// cUITweakables.cpp as a second definition. The class macros stay defined below because that file
// expands them too.
VRDX_UI_TWEAKABLES(VRDX_DECLARE_UI_TWEAKABLE)
} // namespace tweak

#undef VRDX_DECLARE_UI_TWEAKABLE

// The user interface's tweakables in registration order.
extern cTweakable* const UI_TWEAKABLES[];
// The array above is declared without a size, so outside cUITweakables.cpp neither sizeof nor a
// range-based for works on it, and a loop has to run from 0 to this count less one. The count is
// derived from the array itself and follows the table when rows come or go. Its value is not
// visible in this header, so it cannot serve as an array bound or in another constant expression
// elsewhere. The extern on both also matters: a const object at namespace scope is otherwise
// private to its file, and other files would fail to link.
extern const int UI_TWEAKABLE_COUNT;

// Registers them; false when the registry refused any (a name taken, a full bucket).
bool RegisterUITweakables(cTweakableRegistry& registry);
