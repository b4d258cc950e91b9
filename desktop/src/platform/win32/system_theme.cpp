/*
 * Reads the user's app theme setting from the registry as a DWORD and treats 0 as dark; a read
 * failure gives light.
 */
#include "system_theme.h"

namespace fenmor::win32 {

Theme system_theme(HKEY root) {
    DWORD value = 1;
    DWORD size = sizeof value;
    LSTATUS status = RegGetValueW(root, personalize_key, light_theme_value, RRF_RT_REG_DWORD, nullptr, &value, &size);
    if (status != ERROR_SUCCESS) return Theme::light;
    return value == 0 ? Theme::dark : Theme::light;
}

}  // namespace fenmor::win32
