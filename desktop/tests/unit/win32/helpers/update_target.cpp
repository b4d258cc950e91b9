// The new version in the update tests: records that it started, with the
// previous copy's process id it was given and its arguments, in the file
// named by its first argument.
#include <windows.h>

#include <cstdio>

#include "arguments.h"

int main() {
    auto args = fenmor::win32::command_line_arguments();
    if (args.size() < 2) return 1;
    char previous[32] = {};
    GetEnvironmentVariableA("FENMOR_UPDATE_PREVIOUS_PID", previous, sizeof previous);
    std::FILE* out = std::fopen(args[1].c_str(), "wb");
    if (out == nullptr) return 1;
    std::fprintf(out, "previous=%s\n", previous);
    for (std::size_t i = 2; i < args.size(); ++i) std::fprintf(out, "%s\n", args[i].c_str());
    std::fclose(out);
    return 0;
}
