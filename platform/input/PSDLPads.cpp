/*
 * Keeps a fixed table of opened SDL controllers and joysticks and turns their values into the
 * shapes the game reads. start and the device events fill the table through open; removal events
 * and the last stop empty it through close. Button-down events leave latches in a device's record,
 * which the next state read merges with the live buttons and clears. Reads look the device up
 * anew, by user number in findPad or by GUID in findJoystick, so no caller outside the class holds
 * a record. The table, the start count and the open count are static and shared by all callers.
 */
#include "platform/input/PSDLPads.h"

#include <SDL2/SDL.h>

#include <cstring>

namespace VRDX {

// One record of the table. joystick is set for both kinds of device; when controller is set too,
// the joystick belongs to it and must not be closed on its own.
struct PSDLPads::Device {
    SDL_JoystickID instance = -1; // -1: a free record
    SDL_Joystick* joystick = nullptr;
    SDL_GameController* controller = nullptr; // null for a joystick that is no game controller
    uint64_t order = 0;                       // when it came
    PJoystickGuid guid;
    bool xbox = false;
    bool vibrationSent = false;
    uint16_t vibrationLeft = 0;
    uint16_t vibrationRight = 0;
    uint64_t vibrationSentAt = 0;
    uint16_t tappedButtons = 0;                                // PPadState masks gone down since the last read
    bool tappedJoystickButtons[PJoystickState::BUTTON_COUNT] = {}; // the same for the joystick's buttons
};

// The controller's buttons and their PPadState masks.
static const struct {
    SDL_GameControllerButton button;
    uint16_t mask;
} buttonMasks[] = {
    {SDL_CONTROLLER_BUTTON_DPAD_UP, PPadState::DPAD_UP},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, PPadState::DPAD_DOWN},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, PPadState::DPAD_LEFT},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PPadState::DPAD_RIGHT},
    {SDL_CONTROLLER_BUTTON_START, PPadState::START},
    {SDL_CONTROLLER_BUTTON_BACK, PPadState::BACK},
    {SDL_CONTROLLER_BUTTON_LEFTSTICK, PPadState::LEFT_THUMB},
    {SDL_CONTROLLER_BUTTON_RIGHTSTICK, PPadState::RIGHT_THUMB},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, PPadState::LEFT_SHOULDER},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, PPadState::RIGHT_SHOULDER},
    {SDL_CONTROLLER_BUTTON_A, PPadState::A},
    {SDL_CONTROLLER_BUTTON_B, PPadState::B},
    {SDL_CONTROLLER_BUTTON_X, PPadState::X},
    {SDL_CONTROLLER_BUTTON_Y, PPadState::Y},
};

PSDLPads::Device PSDLPads::devices[DEVICE_COUNT];
int32_t PSDLPads::startCount = 0;
// Never set back, not even by stop, so two opened devices never share an order.
uint64_t PSDLPads::nextOrder = 0;
int32_t PSDLPads::openCount = 0;

// The value of one hex digit, or -1 for any other character, the ending zero included; hexNumber
// stops on that.
static int32_t hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// `count` hex digits at text as one number; false on any other character.
static bool hexNumber(const char* text, int32_t count, uint32_t* value) {
    uint32_t number = 0;
    for (int32_t i = 0; i < count; i++) {
        const int32_t digit = hexDigit(text[i]);
        if (digit < 0) {
            return false;
        }
        // Each digit moves the earlier ones up four bits: "1F" gives 1, then 1 * 16 + 15 = 31.
        // Eight digits fill the 32 bits exactly, the most a caller asks for.
        number = number << 4 | (uint32_t)digit;
    }
    *value = number;
    return true;
}

bool PJoystickGuid::operator==(const PJoystickGuid& other) const {
    return std::memcmp(bytes, other.bytes, SIZE) == 0;
}

// The length alone picks the spelling. The result is built in a local and copied out only when the
// whole text was good, so a refused text leaves *guid as it was.
bool PJoystickGuid::parse(const char* text, PJoystickGuid* guid) {
    if (text == nullptr || guid == nullptr) {
        return false;
    }
    // Looks at 39 characters at most: a longer text counts as 39 and matches neither length,
    // however long it is.
    const size_t length = strnlen(text, BRACED_LENGTH + 1);
    PJoystickGuid parsed;
    uint32_t value = 0;
    if (length == (size_t)HEX_LENGTH) {
        for (int32_t i = 0; i < SIZE; i++) {
            if (!hexNumber(text + 2 * i, 2, &value)) {
                return false;
            }
            parsed.bytes[i] = (uint8_t)value;
        }
        *guid = parsed;
        return true;
    }
    // The length is tested first, so the fixed positions up to 37 are read only in a text that has
    // them.
    if (length != (size_t)BRACED_LENGTH || text[0] != '{' || text[37] != '}' || text[9] != '-' ||
        text[14] != '-' || text[19] != '-' || text[24] != '-') {
        return false;
    }
    // Data1 (4 bytes), Data2 and Data3 (2 bytes each), little-endian words in the GUID's bytes.
    static const struct {
        // Position of the field's first digit in the text, past the brace or dash; size counts
        // bytes, so twice as many digits are read.
        int32_t offset;
        int32_t size;
    } words[] = {{1, 4}, {10, 2}, {15, 2}};
    int32_t byte = 0;
    for (const auto& word : words) {
        if (!hexNumber(text + word.offset, word.size * 2, &value)) {
            return false;
        }
        for (int32_t i = 0; i < word.size; i++) {
            // Lowest byte first: the field 01234567 is stored as 67 45 23 01.
            parsed.bytes[byte++] = (uint8_t)(value >> (8 * i));
        }
    }
    // Data4: two bytes, the dash, six bytes, in their order.
    static const int32_t data4Offsets[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    // byte stands at 8 here, after the 4 + 2 + 2 bytes of the words, and ends at 16.
    for (int32_t offset : data4Offsets) {
        if (!hexNumber(text + offset, 2, &value)) {
            return false;
        }
        parsed.bytes[byte++] = (uint8_t)value;
    }
    *guid = parsed;
    return true;
}

void PJoystickGuid::formatBraced(char out[BRACED_LENGTH + 1]) const {
    // Undoes the byte order parse stores: 67 45 23 01 becomes 0x01234567 and prints as 01234567,
    // so a formatted GUID parses back to the same bytes.
    const uint32_t data1 =
        (uint32_t)bytes[0] | (uint32_t)bytes[1] << 8 | (uint32_t)bytes[2] << 16 | (uint32_t)bytes[3] << 24;
    const uint32_t data2 = (uint32_t)bytes[4] | (uint32_t)bytes[5] << 8;
    const uint32_t data3 = (uint32_t)bytes[6] | (uint32_t)bytes[7] << 8;
    SDL_snprintf(out, BRACED_LENGTH + 1, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", data1, data2,
                 data3, bytes[8], bytes[9], bytes[10], bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
}

// Both ids must match: a listed product number under another vendor is not an Xbox pad.
bool PSDLPads::isXboxController(uint16_t vendor, uint16_t product) {
    // Microsoft's Xbox, Xbox 360, Xbox One and Series pads and receivers.
    static const uint16_t xboxProducts[] = {
        0x0202, 0x0285, 0x0287, 0x0288, 0x0289, 0x028E, 0x028F, 0x0291, 0x02A0,
        0x02A1, 0x02A9, 0x02D1, 0x02DD, 0x02E0, 0x02E3, 0x02E6, 0x02EA, 0x02FD,
        0x02FF, 0x0719, 0x0B00, 0x0B05, 0x0B12, 0x0B13, 0x0B20, 0x0B21, 0x0B22,
    };
    if (vendor != 0x045E) {
        return false;
    }
    for (uint16_t xbox : xboxProducts) {
        if (product == xbox) {
            return true;
        }
    }
    return false;
}

// A refused start leaves the count at 0, so it needs no stop and a later start tries SDL again.
bool PSDLPads::start() {
    if (startCount > 0) {
        startCount++;
        return true;
    }
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        return false;
    }
    startCount = 1;
    const int count = SDL_NumJoysticks();
    for (int i = 0; i < count; i++) {
        open(i);
    }
    return true;
}

void PSDLPads::stop() {
    // A stop without a start changes nothing, and the count never goes below 0.
    if (startCount == 0 || --startCount > 0) {
        return;
    }
    // Devices are closed while their subsystem still runs. close also takes free records, so the
    // whole table can be walked.
    for (Device& device : devices) {
        close(device);
    }
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// Opens the device at this SDL index into a free record. Indexes shift as devices come and go, so
// the record is known by its instance id, which stays the same while the device is attached.
void PSDLPads::open(int32_t deviceIndex) {
    if (deviceIndex < 0 || deviceIndex >= SDL_NumJoysticks()) {
        return; // an index from an event that went stale
    }
    const SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    if (instance < 0) {
        return;
    }
    // The walk goes on after a free record is found, since the same instance may sit further down
    // the table.
    Device* free = nullptr;
    for (Device& device : devices) {
        if (device.instance == instance) {
            return; // opened at start and announced again
        }
        if (free == nullptr && device.instance < 0) {
            free = &device;
        }
    }
    if (free == nullptr) {
        return;
    }
    // Filled aside and copied into the table only once the device is open, so a failure leaves the
    // record free and openCount unchanged.
    Device opened;
    if (SDL_IsGameController(deviceIndex)) {
        opened.controller = SDL_GameControllerOpen(deviceIndex);
        opened.joystick =
            opened.controller != nullptr ? SDL_GameControllerGetJoystick(opened.controller) : nullptr;
    } else {
        opened.joystick = SDL_JoystickOpen(deviceIndex);
    }
    if (opened.joystick == nullptr) {
        if (opened.controller != nullptr) {
            SDL_GameControllerClose(opened.controller);
        }
        return;
    }
    opened.instance = instance;
    opened.order = nextOrder++;
    const SDL_JoystickGUID guid = SDL_JoystickGetGUID(opened.joystick);
    static_assert(sizeof(guid.data) == PJoystickGuid::SIZE);
    std::memcpy(opened.guid.bytes, guid.data, PJoystickGuid::SIZE);
    // Asked by device index, so it must happen here, while the index is known to be good; later
    // reads use the stored flag.
    const SDL_GameControllerType type = SDL_GameControllerTypeForIndex(deviceIndex);
    opened.xbox =
        type == SDL_CONTROLLER_TYPE_XBOX360 || type == SDL_CONTROLLER_TYPE_XBOXONE ||
        isXboxController(SDL_JoystickGetVendor(opened.joystick), SDL_JoystickGetProduct(opened.joystick));
    *free = opened;
    openCount++;
}

// Closes what the record holds and makes it free again, which also drops its latched buttons and
// vibration state. A free record passes through without touching openCount.
void PSDLPads::close(Device& device) {
    if (device.instance >= 0) {
        openCount--;
    }
    // Closing a controller also closes the joystick it opened, so only one of the two calls may
    // run.
    if (device.controller != nullptr) {
        SDL_GameControllerClose(device.controller);
    } else if (device.joystick != nullptr) {
        SDL_JoystickClose(device.joystick);
    }
    device = Device();
}

// A button that goes down is kept for the next read, so that a press and release between two reads is not lost.
void PSDLPads::latchButton(const SDL_Event& event) {
    const bool controller = event.type == SDL_CONTROLLERBUTTONDOWN;
    const SDL_JoystickID instance = controller ? event.cbutton.which : event.jbutton.which;
    const uint8_t button = controller ? event.cbutton.button : event.jbutton.button;
    for (Device& device : devices) {
        if (device.instance < 0 || device.instance != instance) {
            continue;
        }
        // SDL reports a controller's press both as a controller and as a joystick button. Each
        // kind has its own latch, so reading the pad does not use up the joystick's tap, or the
        // reverse.
        if (controller) {
            for (const auto& map : buttonMasks) {
                // A controller button outside the table adds 0 and is not latched.
                device.tappedButtons |= map.button == (SDL_GameControllerButton)button ? map.mask : 0;
            }
        } else if (button < PJoystickState::BUTTON_COUNT) {
            device.tappedJoystickButtons[button] = true;
        }
        return;
    }
}

void PSDLPads::handleEvent(const SDL_Event& event) {
    if (startCount == 0) {
        return;
    }
    if (event.type == SDL_CONTROLLERBUTTONDOWN || event.type == SDL_JOYBUTTONDOWN) {
        latchButton(event);
        return;
    }
    if (event.type == SDL_JOYDEVICEADDED) {
        open(event.jdevice.which); // a device index
    } else if (event.type == SDL_JOYDEVICEREMOVED) {
        for (Device& device : devices) {
            if (device.instance >= 0 && device.instance == event.jdevice.which) { // an instance id
                close(device);
                break;
            }
        }
        // A device passed over while the table was full may take the free record.
        const int count = SDL_NumJoysticks();
        // open passes over the devices already in the table, so trying every index adds only the
        // ones left out.
        for (int i = 0; i < count; i++) {
            open(i);
        }
    }
}

// Finds the controller of a user by player index first, then by rank among those without an index.
// With one controller on index 1 and two without, users 0 and 2 get the unnumbered ones in order
// of arrival, user 1 the numbered one, and user 3 none.
PSDLPads::Device* PSDLPads::findPad(uint32_t user) {
    // Every frame asks for the pads of two users: with no device open, no walk.
    if (startCount == 0 || user >= USER_COUNT || openCount == 0) {
        return nullptr;
    }
    bool claimed[USER_COUNT] = {};
    Device* unnumbered[DEVICE_COUNT]; // controllers without a player index, in the order they came
    int32_t unnumberedCount = 0;
    for (Device& device : devices) {
        if (device.controller == nullptr || !SDL_GameControllerGetAttached(device.controller)) {
            continue;
        }
        const int player = SDL_GameControllerGetPlayerIndex(device.controller);
        if (player == (int)user) {
            return &device;
        }
        // A controller with an index of 4 or more claims no user and is not handed out to another
        // one either.
        if (player >= 0) {
            if (player < (int)USER_COUNT) {
                claimed[player] = true;
            }
            continue;
        }
        // Insertion by order: freed records are used again, so the table's own order need not be
        // the order of arrival.
        int32_t at = unnumberedCount++;
        while (at > 0 && unnumbered[at - 1]->order > device.order) {
            unnumbered[at] = unnumbered[at - 1];
            at--;
        }
        unnumbered[at] = &device;
    }
    // They take the users that no player index claims, in turn.
    int32_t rank = 0;
    // Counts the users below this one that also draw from the unnumbered list. user itself is
    // unclaimed here, or the walk would have returned its controller.
    for (uint32_t u = 0; u < user; u++) {
        rank += claimed[u] ? 0 : 1;
    }
    return rank < unnumberedCount ? unnumbered[rank] : nullptr;
}

// The first attached match in the table wins when several devices share a GUID.
PSDLPads::Device* PSDLPads::findJoystick(const PJoystickGuid& guid) {
    if (startCount == 0) {
        return nullptr;
    }
    for (Device& device : devices) {
        if (device.joystick != nullptr && !device.xbox && device.guid == guid &&
            SDL_JoystickGetAttached(device.joystick)) {
            return &device;
        }
    }
    return nullptr;
}

// SDL's -32768..32767 with y growing downwards, turned to grow upwards.
static int16_t upwards(Sint16 value) {
    // -32768 has no positive counterpart in 16 bits, so it is brought to 32767 instead of being
    // negated.
    return value == -32768 ? (int16_t)32767 : (int16_t)-value;
}

static uint8_t triggerByte(Sint16 value) {
    // Widened before multiplying, as 32767 * 255 does not fit 16 bits. The division rounds down:
    // 16384 gives 127, and only 32767 gives 255.
    return value <= 0 ? 0 : (uint8_t)((int32_t)value * 255 / 32767);
}

bool PSDLPads::getPadState(uint32_t user, PPadState* state) {
    *state = PPadState();
    Device* device = findPad(user);
    if (device == nullptr) {
        return false;
    }
    SDL_GameController* controller = device->controller;
    for (const auto& map : buttonMasks) {
        if (SDL_GameControllerGetButton(controller, map.button) != 0) {
            state->buttons |= map.mask;
        }
    }
    // A button pressed and released since the last read is no longer down for SDL, but its mask is
    // still here; clearing it makes the tap last one read.
    state->buttons |= device->tappedButtons;
    device->tappedButtons = 0;
    state->leftTrigger = triggerByte(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
    state->rightTrigger =
        triggerByte(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
    state->thumbLX = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTX);
    state->thumbLY = upwards(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTY));
    state->thumbRX = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_RIGHTX);
    state->thumbRY = upwards(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_RIGHTY));
    return true;
}

// Asking again for the same speeds is answered without a send until the refresh is due: after a
// send at 1000 ms, a call at 1400 returns at once and one at 1500 sends again, well before the
// 1000 ms rumble runs out.
bool PSDLPads::setPadVibration(uint32_t user, uint16_t left, uint16_t right) {
    Device* device = findPad(user);
    if (device == nullptr) {
        return false;
    }
    const uint64_t now = SDL_GetTicks64();
    if (device->vibrationSent && left == device->vibrationLeft && right == device->vibrationRight &&
        now - device->vibrationSentAt < RUMBLE_REFRESH_MS) {
        return true; // still running as asked
    }
    // The low-frequency (left, heavy) and high-frequency (right, light) motors.
    if (SDL_GameControllerRumble(device->controller, left, right, RUMBLE_DURATION_MS) != 0) {
        return false;
    }
    // Recorded only after SDL took the rumble, so a refused one is sent again at the next call
    // with those speeds.
    device->vibrationSent = true;
    device->vibrationLeft = left;
    device->vibrationRight = right;
    device->vibrationSentAt = now;
    return true;
}

// Applies the same conditions as findJoystick. Devices sharing a GUID are each listed, though a
// lookup by that GUID reaches only the first.
int32_t PSDLPads::getJoystickGuids(PJoystickGuid* guids, int32_t capacity) {
    int32_t count = 0;
    if (startCount == 0) {
        return 0;
    }
    for (const Device& device : devices) {
        if (count < capacity && device.joystick != nullptr && !device.xbox &&
            SDL_JoystickGetAttached(device.joystick)) {
            guids[count++] = device.guid;
        }
    }
    return count;
}

bool PSDLPads::isJoystickAttached(const PJoystickGuid& guid) {
    return findJoystick(guid) != nullptr;
}

// Makes the range symmetric: only -32768 changes, to -32767.
static int32_t withinRange(Sint16 value) {
    return value < -32767 ? -32767 : value;
}

bool PSDLPads::getJoystickState(const PJoystickGuid& guid, PJoystickState* state) {
    *state = PJoystickState();
    Device* device = findJoystick(guid);
    if (device == nullptr) {
        return false;
    }
    SDL_Joystick* joystick = device->joystick;
    // SDL's axes 0 to 3 in this order, the fourth going to lRz. Axes the device lacks stay 0, the
    // centre.
    int32_t* axes[4] = {&state->lX, &state->lY, &state->lZ, &state->lRz};
    const int axisCount = SDL_JoystickNumAxes(joystick);
    for (int i = 0; i < 4 && i < axisCount; i++) {
        *axes[i] = withinRange(SDL_JoystickGetAxis(joystick, i));
    }
    const int buttonCount = SDL_JoystickNumButtons(joystick);
    for (int i = 0; i < PJoystickState::BUTTON_COUNT && i < buttonCount; i++) {
        // The condition takes in both tests before the ?: chooses, so a button held now or tapped
        // since the last read gives 0x80.
        state->buttons[i] = SDL_JoystickGetButton(joystick, i) != 0 || device->tappedJoystickButtons[i] ? 0x80 : 0;
        device->tappedJoystickButtons[i] = false;
    }
    return true;
}

} // namespace VRDX
