#include "shell.h"

namespace fenmor {

int run(int argc, char** argv) {
    auto platform = make_platform(argc, argv);
    Shell shell(*platform, embedded_assets());
    return shell.run();
}

}  // namespace fenmor
