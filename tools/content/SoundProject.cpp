/*
 * Turns two tables of sound events into wave files and one XML project that lists them. write
 * makes the folders, saves the project text, then calls synthesise for each table row and saves
 * the encoded samples. synthesise picks a waveform by the event's shape, computes it in floating
 * point and converts it to 16 bits at the end. Its noise comes from a shared random generator that
 * is seeded again for each event, so a file depends only on its row and its seed. The event's name
 * is used for both the project entry and the file, which keeps the two matched.
 */
#include "tools/content/SoundProject.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/scene/math/PRandom.h"
#include "platform/audio/PWaveFile.h"
#include "tools/content/ContentFile.h"

namespace VRDX::Tools {

namespace {

using Shape = SoundProject::Shape;

const double PI = 3.14159265358979323846;

// A row gives name, shape, length in seconds, f0 and f1. Only SWEEP and THUD read f1; the rows of
// other shapes leave it at 0. The names go into file paths and XML attributes as they are, so they
// must hold no quotes, ampersands, angle brackets or slashes.
const std::vector<SoundProject::Event> MUSIC = {
    {"Track0", Shape::MUSIC, 3.0f, 220.00f, 0.0f},    {"Track1", Shape::MUSIC, 3.0f, 246.94f, 0.0f},
    {"Track2", Shape::MUSIC, 3.0f, 261.63f, 0.0f},    {"Track3", Shape::MUSIC, 3.0f, 293.66f, 0.0f},
    {"Track4", Shape::MUSIC, 3.0f, 329.63f, 0.0f},    {"Track5", Shape::MUSIC, 3.0f, 349.23f, 0.0f},
    {"Track6", Shape::MUSIC, 3.0f, 392.00f, 0.0f},    {"Track7", Shape::MUSIC, 3.0f, 196.00f, 0.0f},
    {"Track8", Shape::MUSIC, 3.0f, 174.61f, 0.0f},    {"Track9", Shape::MUSIC, 3.0f, 164.81f, 0.0f},
    {"Thriller0", Shape::MUSIC, 3.0f, 146.83f, 0.0f}, {"Thriller1", Shape::MUSIC, 3.0f, 155.56f, 0.0f},
    {"Conga", Shape::MUSIC, 3.0f, 277.18f, 0.0f},     {"RoboticDance", Shape::MUSIC, 3.0f, 233.08f, 0.0f},
};

// Every effect the game plays, by the name its call site gives.
const std::vector<SoundProject::Event> SFX = {
    // Menus, HUD and results.
    {"MenuMove", Shape::BEEP, 0.08f, 880.0f, 0.0f},
    {"MenuTrans", Shape::SWEEP, 0.25f, 300.0f, 900.0f},
    {"MenuBack", Shape::SWEEP, 0.15f, 700.0f, 350.0f},
    {"MenuConfirm", Shape::SWEEP, 0.18f, 600.0f, 1200.0f},
    {"MenuLock", Shape::BEEP, 0.2f, 140.0f, 0.0f},
    {"MedalUnlock", Shape::SWEEP, 0.6f, 523.0f, 1046.0f},
    {"HUDLowLife", Shape::BEEP, 0.25f, 440.0f, 0.0f},
    {"HUDReward", Shape::SWEEP, 0.4f, 660.0f, 1320.0f},
    {"HUDScoreCount", Shape::BEEP, 0.04f, 1500.0f, 0.0f},
    {"ComboTickerStart", Shape::SWEEP, 0.2f, 400.0f, 800.0f},
    {"GameOverDefence", Shape::SWEEP, 1.0f, 330.0f, 110.0f},
    {"GameOverFree", Shape::SWEEP, 1.0f, 392.0f, 130.0f},
    {"GameOverSting", Shape::SWEEP, 0.8f, 294.0f, 98.0f},
    {"GameOverTeddy", Shape::SWEEP, 1.0f, 349.0f, 116.0f},
    {"GameOverTick", Shape::BEEP, 0.03f, 2000.0f, 0.0f},
    {"GameOverTimed", Shape::SWEEP, 1.0f, 440.0f, 147.0f},
    // Players.
    {"KickSound", Shape::THUD, 0.2f, 160.0f, 60.0f},
    {"PlayerDeath", Shape::SWEEP, 0.7f, 500.0f, 80.0f},
    {"PlayerDeathDisintegration", Shape::NOISE, 0.9f, 3000.0f, 0.0f},
    {"PlayerDeathZombiesHands", Shape::THUD, 0.8f, 120.0f, 40.0f},
    {"PlayerFootfall", Shape::NOISE, 0.06f, 600.0f, 0.0f},
    {"PlayerHurt", Shape::SWEEP, 0.2f, 400.0f, 250.0f},
    {"PlayerNormalRespawn", Shape::SWEEP, 0.5f, 200.0f, 800.0f},
    {"PlayerRespawnLeccy", Shape::NOISE, 0.6f, 6000.0f, 0.0f},
    // Pick-ups.
    {"PickupWeapon", Shape::SWEEP, 0.2f, 500.0f, 1000.0f},
    {"PickUpBlocked", Shape::BEEP, 0.15f, 200.0f, 0.0f},
    {"PickUpDrop", Shape::THUD, 0.15f, 300.0f, 150.0f},
    {"PickUpEffectEnd", Shape::SWEEP, 0.3f, 800.0f, 400.0f},
    {"PickUpPickUp", Shape::SWEEP, 0.15f, 700.0f, 1400.0f},
    {"PlayerPickupAmmo", Shape::SWEEP, 0.2f, 450.0f, 900.0f},
    {"PlayerPickupDefenseHealth", Shape::SWEEP, 0.3f, 350.0f, 700.0f},
    {"PlayerPickupDynamite", Shape::SWEEP, 0.2f, 300.0f, 600.0f},
    {"PlayerPickupDynamiteUpdgrade", Shape::SWEEP, 0.3f, 300.0f, 900.0f},
    {"PlayerPickupExplosionRadius", Shape::SWEEP, 0.3f, 250.0f, 750.0f},
    {"PlayerPickupHealth", Shape::SWEEP, 0.3f, 523.0f, 784.0f},
    {"PlayerPickupMultiplier", Shape::SWEEP, 0.3f, 659.0f, 1318.0f},
    {"PlayerPickupRampage", Shape::SWEEP, 0.4f, 200.0f, 1200.0f},
    {"PlayerPickupSpeedup", Shape::SWEEP, 0.3f, 400.0f, 1600.0f},
    {"PlayerPickupTimeBonus", Shape::SWEEP, 0.3f, 587.0f, 1174.0f},
    // Weapons: shots, swings and their end.
    {"GunFire", Shape::NOISE, 0.15f, 4000.0f, 0.0f},
    {"ShotGunFire", Shape::THUD, 0.35f, 200.0f, 50.0f},
    {"ShotgunNoAmmo", Shape::BEEP, 0.05f, 1200.0f, 0.0f},
    {"MeleeAttack1", Shape::NOISE, 0.15f, 1500.0f, 0.0f},
    {"MeleeAttack2", Shape::NOISE, 0.18f, 1200.0f, 0.0f},
    {"CricketSwipe1", Shape::NOISE, 0.15f, 1800.0f, 0.0f},
    {"CricketSwipe2", Shape::NOISE, 0.18f, 1400.0f, 0.0f},
    {"CricketSuperSwipe", Shape::SWEEP, 0.4f, 900.0f, 200.0f},
    {"SuperSwipeBaseballBat", Shape::SWEEP, 0.4f, 800.0f, 180.0f},
    {"BrainGunFire", Shape::SWEEP, 0.3f, 1200.0f, 300.0f},
    {"BrainGunSuckBrain", Shape::SWEEP, 0.4f, 200.0f, 1000.0f},
    {"DynamiteExplosion", Shape::THUD, 1.2f, 90.0f, 30.0f},
    // Weapon, fire and weather loops (parameter 0).
    {"TorchAttack", Shape::NOISE_LOOP, 1.0f, 2500.0f, 0.0f},
    {"LawnmowerLoop", Shape::HUM_LOOP, 1.0f, 55.0f, 0.0f},
    {"ChainsawLoop", Shape::HUM_LOOP, 1.0f, 110.0f, 0.0f},
    {"GatlinGunFire", Shape::NOISE_LOOP, 1.0f, 5000.0f, 0.0f},
    {"MachineGunFire", Shape::NOISE_LOOP, 1.0f, 4000.0f, 0.0f},
    {"FlameThrower", Shape::NOISE_LOOP, 1.0f, 1500.0f, 0.0f},
    {"BrainGunSucking", Shape::HUM_LOOP, 1.0f, 220.0f, 0.0f},
    {"DanceGunFire", Shape::HUM_LOOP, 1.0f, 330.0f, 0.0f},
    {"BaseballBatChargeSound", Shape::HUM_LOOP, 1.0f, 165.0f, 0.0f},
    {"CricketBatChargeSound", Shape::HUM_LOOP, 1.0f, 196.0f, 0.0f},
    {"FireSound", Shape::NOISE_LOOP, 2.0f, 800.0f, 0.0f},
    {"RainOn", Shape::NOISE_LOOP, 2.0f, 6000.0f, 0.0f},
    {"Castle", Shape::HUM_LOOP, 2.0f, 82.5f, 0.0f},
    // Hits.
    {"PistolHit", Shape::THUD, 0.12f, 250.0f, 100.0f},
    {"BaseballBatHit", Shape::THUD, 0.15f, 200.0f, 80.0f},
    {"GatlingGunHit", Shape::THUD, 0.1f, 300.0f, 120.0f},
    {"MachineGunHit", Shape::THUD, 0.1f, 280.0f, 110.0f},
    {"CricketBatHit", Shape::THUD, 0.15f, 220.0f, 90.0f},
    {"ZombieHit", Shape::THUD, 0.15f, 180.0f, 70.0f},
    {"GirlFriendHit", Shape::SWEEP, 0.25f, 900.0f, 600.0f},
    {"TeddyHit", Shape::THUD, 0.2f, 150.0f, 60.0f},
    {"RiotBlock", Shape::BEEP, 0.15f, 1800.0f, 0.0f},
    // Zombies.
    {"ZombieAttack", Shape::SWEEP, 0.4f, 180.0f, 90.0f},
    {"ZombieKicked", Shape::THUD, 0.25f, 140.0f, 50.0f},
    {"ZombieZapperDeath", Shape::NOISE, 0.5f, 7000.0f, 0.0f},
    {"ZombieSpawningCeiling1", Shape::THUD, 0.5f, 110.0f, 40.0f},
    {"ZombieSpawningCeiling2", Shape::THUD, 0.5f, 100.0f, 35.0f},
    {"ZombieSpawningGround1", Shape::SWEEP, 0.6f, 90.0f, 160.0f},
    {"ZombieSpawningGround2", Shape::SWEEP, 0.6f, 80.0f, 150.0f},
    {"SuperZombieSpawning", Shape::SWEEP, 1.0f, 60.0f, 120.0f},
    {"SuperZombieSpawningCeiling", Shape::THUD, 1.0f, 70.0f, 30.0f},
    {"Teleport", Shape::SWEEP, 0.6f, 2000.0f, 200.0f},
    {"TunningSound", Shape::SWEEP, 0.5f, 1000.0f, 1500.0f},
    {"SuperZombieDeath", Shape::SWEEP, 1.5f, 150.0f, 40.0f},
    {"SuperZombieFartAttack", Shape::NOISE, 1.0f, 300.0f, 0.0f},
    {"SuperZombieStomp", Shape::THUD, 0.6f, 70.0f, 25.0f},
    {"SuperZombieThumpAttack", Shape::THUD, 0.6f, 80.0f, 30.0f},
    {"ExploderPrime", Shape::SWEEP, 0.8f, 300.0f, 1500.0f},
    {"RusherDash", Shape::NOISE, 0.4f, 1000.0f, 0.0f},
    {"RusherHit", Shape::THUD, 0.25f, 160.0f, 60.0f},
    {"RusherSkid", Shape::NOISE, 0.35f, 2500.0f, 0.0f},
    {"DeathPistol", Shape::SWEEP, 0.4f, 300.0f, 120.0f},
    {"DeathBaseballBat", Shape::THUD, 0.4f, 200.0f, 70.0f},
    {"DeathShotgun", Shape::THUD, 0.5f, 150.0f, 50.0f},
    {"DeathLawnMower", Shape::NOISE, 0.6f, 900.0f, 0.0f},
    {"DeathChainsaw", Shape::NOISE, 0.6f, 1100.0f, 0.0f},
    {"DeathGatlingGun", Shape::THUD, 0.4f, 180.0f, 60.0f},
    {"DeathDynamite", Shape::THUD, 0.6f, 100.0f, 30.0f},
    {"DeathMachineGun", Shape::THUD, 0.4f, 190.0f, 65.0f},
    {"DeathBrainGun", Shape::SWEEP, 0.6f, 800.0f, 100.0f},
    {"DeathCricketSwipe", Shape::THUD, 0.4f, 210.0f, 75.0f},
    {"DeathBaseballSSwipe", Shape::THUD, 0.6f, 170.0f, 45.0f},
    {"DeathCricketSSwipe", Shape::THUD, 0.6f, 175.0f, 48.0f},
    // Props, switches and weather.
    {"PropaneKicked", Shape::THUD, 0.3f, 400.0f, 200.0f},
    {"DynamiteKicked", Shape::THUD, 0.2f, 350.0f, 180.0f},
    {"BrainKicked", Shape::THUD, 0.25f, 220.0f, 90.0f},
    {"PropBounce", Shape::THUD, 0.15f, 300.0f, 150.0f},
    {"RainThunder", Shape::NOISE, 2.0f, 200.0f, 0.0f},
    {"SwitchGod", Shape::SWEEP, 1.0f, 200.0f, 1600.0f},
    {"SwitchLaser", Shape::SWEEP, 0.6f, 3000.0f, 500.0f},
    {"SwitchUFO", Shape::SWEEP, 1.0f, 400.0f, 700.0f},
    {"SwitchBombing", Shape::SWEEP, 1.0f, 1200.0f, 200.0f},
    {"SwitchPress", Shape::BEEP, 0.1f, 700.0f, 0.0f},
    // The girlfriend.
    {"GirlfriendDeath", Shape::SWEEP, 1.0f, 900.0f, 300.0f},
    {"Bobbing_Barnet", Shape::SWEEP, 0.5f, 600.0f, 800.0f},
    {"GirlfriendHums", Shape::SWEEP, 0.6f, 500.0f, 560.0f},      // her relaxed idles 2 and 4
    {"GirlfriendYawns", Shape::SWEEP, 0.7f, 450.0f, 250.0f},
    {"Scatterlogically_Scared", Shape::SWEEP, 0.5f, 1000.0f, 700.0f},
    {"Screaming_Blue", Shape::SWEEP, 0.8f, 1200.0f, 1500.0f},
    {"Edge_Into", Shape::SWEEP, 0.4f, 700.0f, 1000.0f},
    {"Edge_Out_of", Shape::SWEEP, 0.4f, 1000.0f, 700.0f},
    {"FeetScuffing", Shape::NOISE, 0.08f, 900.0f, 0.0f},
    {"BlowBubble", Shape::SWEEP, 0.4f, 300.0f, 500.0f},
    {"BubblePop", Shape::BEEP, 0.05f, 1500.0f, 0.0f},
    {"SheGasps", Shape::NOISE, 0.3f, 2000.0f, 0.0f},
    {"TurnsGasps", Shape::NOISE, 0.25f, 1800.0f, 0.0f},
    {"VoiceGirlHighHealth", Shape::SWEEP, 0.5f, 800.0f, 1000.0f},
    {"VoiceGirlLowHealth", Shape::SWEEP, 0.5f, 800.0f, 500.0f},
};

const char* const FOLDER = "/Assets/GameData/Audio";

int16_t toSample(double value) {
    const double scaled = std::lrint(value * 32767.0);
    return (int16_t)(scaled > 32767.0 ? 32767 : scaled < -32767.0 ? -32767 : scaled);
}

// One-pole low-pass coefficient for a cut-off frequency.
double lowPass(double cutoff) {
    // The result lies between 0 and 1 for a positive cut-off and is the share of the gap to the
    // input that the filter closes at each sample. A cut-off of the sample rate over 2 pi gives 1
    // - 1/e, about 0.63; lower cut-offs give less and a duller sound.
    return 1.0 - std::exp(-2.0 * PI * cutoff / SoundProject::SAMPLE_RATE);
}

// Maps 0 to -1 and 32767 to exactly 1. Each call moves the shared generator on, so adding or
// dropping a call changes all the later noise of the same event.
double noise() {
    return random15() / 16383.5 - 1.0;
}

// A loop length holding a whole number of periods of f, so the loop's end meets its start.
size_t wholePeriods(double seconds, double f) {
    // At least one period is kept, however short the request. For 0.25 s at 55 Hz the 13.75
    // periods become 14, which last about 0.2545 s. The length is then rounded to a whole sample,
    // so f itself may no longer fit exactly.
    const double periods = std::max(1.0, std::round(seconds * f));
    return (size_t)std::lrint(periods / f * SoundProject::SAMPLE_RATE);
}

} // namespace

const std::vector<SoundProject::Event>& SoundProject::musicEvents() {
    return MUSIC;
}

const std::vector<SoundProject::Event>& SoundProject::sfxEvents() {
    return SFX;
}

// projectText uses this to choose an effect's attributes. A new looping shape has to be added
// here, or its effect would be listed with loop 0, and its waveform in synthesise has to join end
// to start.
bool SoundProject::isLoop(const Event& event) {
    return event.shape == Shape::HUM_LOOP || event.shape == Shape::NOISE_LOOP || event.shape == Shape::MUSIC;
}

// Returns the samples of one event; the same event and seed give the same result. The looping hum
// and the music replace count with a length that suits their periods or notes, so the result can
// differ slightly from the seconds asked for.
std::vector<int16_t> SoundProject::synthesise(const Event& event, uint32_t seed) {
    seedRandom(seed);
    const double rate = SAMPLE_RATE;
    size_t count = (size_t)std::lrint(event.seconds * rate);
    std::vector<double> wave;
    switch (event.shape) {
    case Shape::BEEP:
    case Shape::SWEEP:
    case Shape::THUD: {
        // A beep is a sweep whose two ends are equal, so the ratio below is 1 and the pitch stays
        // at f0.
        const double f1 = event.shape == Shape::BEEP ? event.f0 : event.f1;
        const double a = lowPass(1500.0);
        double phase = 0.0;
        double filtered = 0.0;
        for (size_t i = 0; i < count; i++) {
            const double t = (double)i / (double)count;
            // The pitch glides by equal ratios in equal times: 600 to 1200 Hz passes 848.5 Hz
            // halfway, not 900. Both frequencies must be above zero, since f0 is a divisor and a
            // zero f1 would drop the pitch to 0 at once.
            const double f = event.f0 * std::pow(f1 / event.f0, t);
            // The phase is summed sample by sample because the frequency changes. Taking the sine
            // of frequency times elapsed time would bend the glide away from the intended pitch.
            phase += 2.0 * PI * f / rate;
            double value = std::sin(phase);
            if (event.shape == Shape::THUD) {
                filtered += a * (noise() - filtered);
                // The noise has its own linear fade on top of the common envelope, so a thud
                // starts rough and ends as an almost plain tone.
                value = 0.7 * value + 0.6 * filtered * (1.0 - t);
            }
            // A 5 ms attack, then an exponential fall to about -40 dB at the end.
            const double attack = std::min(1.0, (double)i / (0.005 * rate));
            wave.push_back(0.6 * value * attack * std::exp(-4.6 * t));
        }
        break;
    }
    case Shape::NOISE: {
        const double a = lowPass(event.f0);
        double filtered = 0.0;
        for (size_t i = 0; i < count; i++) {
            const double t = (double)i / (double)count;
            filtered += a * (noise() - filtered);
            const double attack = std::min(1.0, (double)i / (0.003 * rate));
            // Low-passed noise gets quieter roughly with the square root of a, so dividing by it
            // evens out the cut-offs. With a = 0.04 the filter leaves about 0.14 of the input's
            // level and the division brings it to 0.71; with a = 0.25 the figures are 0.38 and
            // 0.76.
            wave.push_back(0.7 * filtered * attack * std::exp(-4.6 * t) / std::sqrt(a));
        }
        break;
    }
    case Shape::HUM_LOOP: {
        // Five harmonics of a buzz with a slow beat; every partial fits the loop a whole number of times.
        count = wholePeriods(event.seconds, event.f0);
        // Here f is the length of the loop in seconds, not a frequency.
        const double f = (double)count / rate;
        // Because count was rounded to whole samples, f0 is nudged to the nearest frequency that
        // completes whole periods in exactly that length. Its multiples then do so too, and the
        // wave meets itself at the loop point.
        const double fundamental = std::round(event.f0 * f) / f;
        for (size_t i = 0; i < count; i++) {
            const double x = 2.0 * PI * fundamental * (double)i / rate;
            double value = 0.0;
            for (int h = 1; h <= 5; h++) {
                // With weights of 1/h the five sines can add up to at most 2.283, which times 0.35
                // stays under 0.8, so the hum does not reach the clamp.
                value += std::sin(h * x) / h;
            }
            // The beat swings between 0.6 and 1.0 and runs four whole cycles per loop, whatever
            // its length, so the volume also matches at the join.
            const double beat = 0.8 + 0.2 * std::sin(2.0 * PI * (double)i / (double)count * 4.0);
            wave.push_back(0.35 * value * beat);
        }
        break;
    }
    case Shape::NOISE_LOOP: {
        // Filtered noise whose last 20 ms cross-fade into its first, so the loop has no seam.
        const size_t blend = (size_t)(0.02 * rate);
        const double a = lowPass(event.f0);
        double filtered = 0.0;
        std::vector<double> raw;
        // The noise runs on for blend samples past the loop's end; that extra stretch is what gets
        // faded into the start.
        for (size_t i = 0; i < count + blend; i++) {
            filtered += a * (noise() - filtered);
            raw.push_back(0.5 * filtered / std::sqrt(a));
        }
        for (size_t i = 0; i < count; i++) {
            double value = raw[i];
            if (i < blend) {
                const double w = (double)i / (double)blend;
                // At i = 0 the weight is 0 and the output is raw[count], the very sample that
                // follows raw[count - 1], the loop's last. Playback therefore wraps without a
                // jump, and by i = blend the fade has handed over to raw[i]. The loop must be
                // longer than the blend for the fade to finish.
                value = raw[i] * w + raw[count + i] * (1.0 - w);
            }
            wave.push_back(value);
        }
        break;
    }
    case Shape::MUSIC: {
        // A bass note and an arpeggio of the root, its third, fifth and octave, eight notes a bar, over a
        // progression of four chords; every note dies away before the next.
        const double steps[4] = {0.0, 5.0, 7.0, 3.0};
        // Both tables count semitones: steps moves the whole chord above f0, chord picks the note
        // within it.
        const double chord[4] = {0.0, 4.0, 7.0, 12.0};
        // The loop is cut to 16 equal notes and the remainder dropped, so the last note ends
        // exactly at the loop point. Three seconds give notes of 0.1875 s.
        const size_t note = count / 16;
        count = note * 16;
        for (size_t i = 0; i < count; i++) {
            const size_t n = i / note;
            const double local = (double)(i % note) / rate;
            const double bar = steps[(n / 4) % 4];
            // The chord moves on every four notes. For Track0 at 220 Hz, note 5 has bar 5 and
            // chord 4, nine semitones up, which is about 370 Hz; its bass is 110 Hz raised by
            // five, about 146.8 Hz.
            const double f = event.f0 * std::pow(2.0, (bar + chord[n % 4]) / 12.0);
            const double bass = event.f0 * 0.5 * std::pow(2.0, bar / 12.0);
            const double barTime = (double)(i % (note * 4)) / rate;
            const double env = std::exp(-local * 12.0) * std::min(1.0, local / 0.004);
            // After 0.1875 s the decay alone still leaves about a tenth of the level, and cutting
            // it there would click. The tail brings it down over the last 4 ms. The bass, which
            // lasts four notes, needs the same ending.
            const double tail = std::min(1.0, (double)(note - i % note) / (0.004 * rate));
            const double bassEnv = std::exp(-barTime * 2.0) * std::min(1.0, barTime / 0.004) *
                                   std::min(1.0, (double)(note * 4 - i % (note * 4)) / (0.004 * rate));
            wave.push_back(0.3 * std::sin(2.0 * PI * f * local) * env * tail +
                           0.3 * std::sin(2.0 * PI * bass * barTime) * bassEnv);
        }
        break;
    }
    }
    std::vector<int16_t> samples;
    samples.reserve(wave.size());
    for (double value : wave) {
        samples.push_back(toSample(value));
    }
    return samples;
}

// Builds the project as text straight from the tables. The wave paths are relative to the
// project's folder and must match the names that write gives the files.
std::string SoundProject::projectText() {
    std::string text = "<?xml version=\"1.0\" ?>\n<SoundProject name=\"GRX\">\n";
    text += "    <Group name=\"Music\">\n";
    for (const Event& event : MUSIC) {
        text += std::string("        <Event name=\"") + event.name + "\" wave=\"Music/" + event.name +
                ".wav\" loop=\"1\" maxPlaybacks=\"1\" steal=\"oldest\" volume=\"0.8\" />\n";
    }
    text += "    </Group>\n    <Group name=\"SFX\">\n";
    for (const Event& event : SFX) {
        // The tag is left open here; each branch below adds its attributes and closes it, the
        // looping one after a nested Parameter that raises the pitch from 0 to 0.5 and holds the
        // volume at 1.
        text += std::string("        <Event name=\"") + event.name + "\" wave=\"SFX/" + event.name + ".wav\"";
        if (isLoop(event)) {
            text += " loop=\"1\" maxPlaybacks=\"2\" steal=\"fail\" volume=\"0.7\">\n"
                    "            <Parameter min=\"0\" max=\"1\" pitchAtMin=\"0\" pitchAtMax=\"0.5\" "
                    "volumeAtMin=\"1\" volumeAtMax=\"1\" />\n        </Event>\n";
        } else {
            text += " loop=\"0\" maxPlaybacks=\"4\" steal=\"oldest\" volume=\"1\" />\n";
        }
    }
    text += "    </Group>\n</SoundProject>\n";
    return text;
}

// Returns false at the first failure and leaves what was already written in place. fileCount must
// not be null; it goes up once per saved file.
bool SoundProject::write(const std::string& root, int* fileCount) {
    const std::string folder = root + FOLDER;
    for (const char* sub : {"/Music", "/SFX"}) {
        // With an error code the call reports failure instead of throwing. Folders that already
        // exist are no failure, so the tool can run again over its own output.
        std::error_code failure;
        std::filesystem::create_directories(folder + sub, failure);
        if (failure) {
            std::fprintf(stderr, "vrdx_content: cannot make %s%s: %s\n", folder.c_str(), sub,
                         failure.message().c_str());
            return false;
        }
    }
    auto save = [fileCount](const std::string& path, const void* bytes, size_t size) {
        if (!writeContentFile(path, bytes, size)) {
            return false;
        }
        (*fileCount)++;
        return true;
    };
    const std::string project = projectText();
    if (!save(folder + "/GRX.fev", project.data(), project.size())) {
        return false;
    }
    // Seeds run on across both lists: the 14 music events take 1 to 14 and MenuMove gets 15.
    // Inserting a row shifts the seeds after it and so changes the noise in later files.
    uint32_t seed = 1;
    for (const auto* list : {&MUSIC, &SFX}) {
        // The list is recognised by its address, so the loop must go over pointers to the tables
        // themselves, not copies.
        const char* sub = list == &MUSIC ? "/Music/" : "/SFX/";
        for (const Event& event : *list) {
            const std::vector<int16_t> samples = synthesise(event, seed++);
            // encode writes into memory it is handed, so the buffer is sized first. Both calls
            // must get the same sample count and the same 1.
            std::vector<uint8_t> file(PWaveFile::encodedSize((uint32_t)samples.size(), 1));
            PWaveFile::encode(samples.data(), (uint32_t)samples.size(), 1, SAMPLE_RATE, file.data());
            if (!save(folder + sub + event.name + ".wav", file.data(), file.size())) {
                return false;
            }
        }
    }
    return true;
}

} // namespace VRDX::Tools
