#include <cstdlib>

#include "shell.h"
#include "update_config.h"

namespace fenmor {

// The version this executable is. Only the test build defines another: its
// second copy of the program says it is newer, to be installed as an update.
#if defined(FENMOR_RUNNING_VERSION) && defined(FENMOR_AUTOMATION)
constexpr std::string_view running_version = FENMOR_RUNNING_VERSION;
#else
constexpr std::string_view running_version = config::version;
#endif

namespace {

UpdateSettings update_settings() {
    UpdateSettings settings;
    settings.endpoint = config::update_endpoint;
#ifdef FENMOR_AUTOMATION
    // The test build checks only the update host a test names.
    const char* host = std::getenv("FENMOR_TEST_UPDATE_ENDPOINT");
    settings.endpoint = host != nullptr ? host : "";
#endif
    settings.public_key = config::update_public_key;
    settings.running_version = std::string(running_version);
    settings.platform = std::string(config::update_platform);
    return settings;
}

}  // namespace

int run(int argc, char** argv) {
    auto platform = make_platform(argc, argv);
    Shell shell(*platform, embedded_assets(), update_settings());
    return shell.run();
}

}  // namespace fenmor
