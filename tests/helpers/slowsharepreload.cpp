// SlowShare as a preloaded module: the share and its behaviour come from the environment when the
// program starts (see slowshare.h).

#include "slowsharecore.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include <climits>
#include <unistd.h>

namespace {

__attribute__((constructor)) void startFromEnvironment()
{
    char const* folder = std::getenv("KVK_SLOWSHARE_DIR");
    if (folder == nullptr || folder[0] == '\0')
        return;
    std::string path = folder;
    if (path[0] != '/') {
        char cwd[PATH_MAX];
        if (getcwd(cwd, sizeof cwd) == nullptr)
            return;
        path = std::string(cwd) + '/' + path;
    }
    if (char const* delay = std::getenv("KVK_SLOWSHARE_DELAY_MS"))
        slowsharecore::setDelay(std::atoi(delay));
    char const* mode = std::getenv("KVK_SLOWSHARE_MODE");
    if (mode != nullptr && std::strcmp(mode, "readonly") == 0)
        slowsharecore::setReadOnly(true);
    else if (mode != nullptr && std::strcmp(mode, "failing") == 0)
        slowsharecore::setFailing(true);
    else if (mode != nullptr && std::strcmp(mode, "hang") == 0)
        slowsharecore::hang();
    slowsharecore::start(path);
}

} // namespace
