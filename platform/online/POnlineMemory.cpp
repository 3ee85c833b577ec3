/*
 * Turns plain text into store contents; null text is refused or read as an empty name before it
 * reaches the store.
 */
#include "platform/online/POnlineMemory.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/online/POnlineStore.h"
#include "platform/online/POnlineText.h"

namespace VRDX {

void POnlineMemory::setUser(const char* name) {
    mpStore->setUser(name != nullptr ? name : "");
}

bool POnlineMemory::setUsers(const char* usersText) {
    std::vector<POnlineText::User> users;
    POnlineText::Fault fault;
    if (usersText == nullptr || !POnlineText::readUsers(usersText, strlen(usersText), &users, &fault)) {
        return false;
    }
    // Reached only when the text parsed, so a faulty list leaves the store's users unchanged.
    mpStore->setUsers(users);
    return true;
}

bool POnlineMemory::setBoard(const char* board, const char* rowsText) {
    return rowsText != nullptr && mpStore->setBoardText(board, rowsText);
}

} // namespace VRDX
