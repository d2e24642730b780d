// vellumix-tool, the front of the command-line tool: plain C++ on SQLite, without Qt, so it
// starts in a fraction of the time the full tool needs to load Qt and every subsystem. A word
// search of a catalog whose index is ready is answered here; everything else is handed to
// vellumix-tool-full beside this program by execv with the same arguments, so the caller sees
// the same output and exit code either way.

#include "tool/quicksearch.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>

namespace {

// The full tool lies beside the file this process runs, wherever it was called from.
std::string fullToolPath(const char *argv0)
{
    char self[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self);
    std::string path = n > 0 && n < ssize_t(sizeof self) ? std::string(self, size_t(n)) : std::string(argv0);
    const size_t slash = path.rfind('/');
    path.resize(slash == std::string::npos ? 0 : slash + 1);
    if (path.empty())
        path = "./";
    return path + "vellumix-tool-full";
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && std::strcmp(argv[1], "search") == 0) {
        if (const std::optional<int> rc = vellumix::tool::quickSearch(argv[2], argv[3]))
            return *rc;
    }
    const std::string full = fullToolPath(argv[0]);
    execv(full.c_str(), argv);
    std::fprintf(stderr, "vellumix-tool: cannot run %s: %s\n", full.c_str(), std::strerror(errno));
    return 1;
}
