// A second copy of the program for the single-instance tests: it reads its
// command line as the program does, finds the first copy running under the
// name in FENMOR_TEST_INSTANCE and hands its arguments over.
// Exit status: 0 handed over, 1 hand-over failed, 2 it was the first copy.
#include <windows.h>

#include <cstdio>
#include <cwchar>

#include "arguments.h"
#include "single_instance.h"
#include "text.h"

int main() {
    wchar_t name[256] = {};
    if (GetEnvironmentVariableW(L"FENMOR_TEST_INSTANCE", name, 256) == 0) return 1;
    fenmor::win32::SingleInstance instance(name);
    auto role = instance.claim([](fenmor::win32::HandOver) {});
    if (!role) return 1;
    if (*role == fenmor::InstanceRole::primary) return 2;
    wchar_t cwd[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, cwd);
    auto sent = instance.hand_over({fenmor::win32::command_line_arguments(), fenmor::win32::to_utf8(cwd)});
    if (!sent) {
        std::fprintf(stderr, "%s\n", sent.error().c_str());
        return 1;
    }
    return 0;
}
