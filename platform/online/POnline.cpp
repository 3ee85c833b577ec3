/*
 * Chooses a back end from the environment, keeps it in one process-wide state and hands the same
 * service object out through the accessors, each seeing it as a different interface. init fills
 * that state only once a back end has opened, runCallbacks delivers the answers, and shutdown
 * destroys the service, or leaves that to runCallbacks when a handler asks for it. The state has
 * no lock, so the calls must stay on one thread.
 */
#include "platform/online/POnline.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/base/PPrint.h"
#include "platform/online/POnlineService.h"

namespace VRDX {

const char* const POnline::PROGRAM_FOLDER = "grallox";
const char* const POnline::DEFAULT_SEED_FOLDER = "Assets/GameData/Online";

namespace {

// The one running back end. A handler that shuts the services down inside runCallbacks only marks them
// stopping; runCallbacks ends them when the handler has returned.
struct Running {
    // Set only after a successful open, so a non-null service means that init has succeeded.
    std::unique_ptr<POnlineService> service;
    bool memory = false;
    // True while the service is delivering: it turns a nested runCallbacks into a no-op and makes
    // shutdown wait.
    bool delivering = false;
    bool stopping = false;
    std::string seedFolder = POnline::DEFAULT_SEED_FOLDER;
};

Running& running() {
    // Allocated once and not deleted, so the state stays usable during static destruction at exit;
    // ending the service is left to shutdown.
    static Running* instance = new Running;
    return *instance;
}

POnlineService* live() {
    Running& state = running();
    // While stopping, the service object still exists because its runCallbacks is on the stack,
    // but the accessors already answer null.
    return state.stopping ? nullptr : state.service.get();
}

bool isAbsolute(const char* path) {
    return path != nullptr && path[0] == '/';
}

// The account this process runs as: its name, and its home folder.
struct Account {
    std::string name;
    std::string home;
};

Account account() {
    Account result;
    std::vector<char> buffer(16384);
    struct passwd entry;
    struct passwd* found = nullptr;
    // getpwuid_r also returns 0 when the user has no entry, leaving found null, so both are
    // checked. The strings are copied because the entry points into the local buffer; on failure
    // both stay empty.
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) {
        result.name = found->pw_name != nullptr ? found->pw_name : "";
        result.home = found->pw_dir != nullptr ? found->pw_dir : "";
    }
    return result;
}

// $XDG_DATA_HOME when it is an absolute path, else $HOME/.local/share (the home folder from the account
// when HOME is not absolute); empty when there is none.
std::string dataHome(const Account& user) {
    const char* data = getenv("XDG_DATA_HOME");
    if (isAbsolute(data)) {
        return data;
    }
    const char* home = getenv("HOME");
    if (isAbsolute(home)) {
        return std::string(home) + "/.local/share";
    }
    if (isAbsolute(user.home.c_str())) {
        return user.home + "/.local/share";
    }
    return std::string();
}

bool stopRequested() {
    return running().stopping;
}

} // namespace

bool POnline::init() {
    Running& state = running();
    if (state.service != nullptr) {
        // After a shutdown inside a handler the old service is still there, so an init from that
        // same handler answers false.
        return !state.stopping;
    }
    const char* choice = getenv("GRX_ONLINE");
    const std::string backEnd = choice != nullptr && choice[0] != 0 ? choice : "local";
    if (backEnd == "offline") {
        return false;
    }
    // Held locally until it has opened: an early return destroys it and leaves the state without a
    // service.
    auto service = std::make_unique<POnlineService>();
    if (backEnd == "memory") {
        service->openMemory();
        state.memory = true;
    } else if (backEnd == "local" || backEnd.compare(0, 6, "local:") == 0) {
        const Account user = account();
        // The prefix "local:" has 6 characters, so "local:/tmp/x" gives "/tmp/x". A bare "local:"
        // gives an empty folder, which is refused below.
        std::string folder = backEnd.size() > 6 ? backEnd.substr(6) : std::string();
        if (backEnd == "local") {
            const std::string home = dataHome(user);
            if (home.empty()) {
                VRDX::printf(
                    "online services: no folder for the local store (set XDG_DATA_HOME or HOME); offline\n");
                return false;
            }
            // With HOME=/home/u and no XDG_DATA_HOME this gives /home/u/.local/share/grallox; a
            // folder named after "local:" is used as it stands, without the program folder.
            folder = home + "/" + PROGRAM_FOLDER;
        }
        if (folder.empty() || !service->openLocal(folder, state.seedFolder, user.name.c_str())) {
            VRDX::printf("online services: the local store \"%s\" cannot be used; offline\n", folder.c_str());
            return false;
        }
        state.memory = false;
    } else {
        VRDX::printf(
            "online services: GRX_ONLINE=\"%.64s\" names no back end (offline, local, local:<folder>, "
            "memory); offline\n",
            backEnd.c_str());
        return false;
    }
    state.service = std::move(service);
    return true;
}

void POnline::runCallbacks() {
    Running& state = running();
    if (state.service == nullptr || state.delivering || state.stopping) {
        return;
    }
    state.delivering = true;
    state.service->runCallbacks(stopRequested);
    state.delivering = false;
    if (state.stopping) {
        // Destroyed only here, once the service's own runCallbacks has returned, since a handler
        // runs inside it. Clearing the flag afterwards lets a later init start afresh.
        state.service.reset();
        state.stopping = false;
    }
}

void POnline::shutdown() {
    Running& state = running();
    if (state.delivering) {
        state.stopping = state.service != nullptr;
        return;
    }
    state.service.reset();
}

POnlineUser* POnline::user() {
    return live();
}

POnlineUserStats* POnline::userStats() {
    return live();
}

POnlineFriends* POnline::friends() {
    return live();
}

POnlineUtils* POnline::utils() {
    return live();
}

POnlineRemoteStorage* POnline::remoteStorage() {
    return live();
}

POnlineMemory* POnline::memory() {
    POnlineService* service = live();
    // The flag keeps its value after a shutdown, so it counts only together with a live service.
    return service != nullptr && running().memory ? service->getMemory() : nullptr;
}

void POnline::setSeedFolder(const char* folder) {
    // Null becomes an empty string, since a std::string cannot be assigned from a null pointer.
    // The value outlives a shutdown and serves the next init.
    running().seedFolder = folder != nullptr ? folder : "";
}

} // namespace VRDX
