#pragma once

#include <dirent.h>

namespace VRDX::Testing {

// The threads this process has now, as the system lists them.
inline int threadsOfThisProcess() {
    DIR* tasks = opendir("/proc/self/task");
    int count = 0;
    while (dirent* entry = readdir(tasks)) {
        count += entry->d_name[0] != '.';
    }
    closedir(tasks);
    return count;
}

} // namespace VRDX::Testing
