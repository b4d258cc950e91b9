#pragma once

#include <string>
#include <vector>

#include "result.h"

// Installing an update on Linux: the package is a new build of the program.
namespace fenmor::gtk {

// Writes `package` beside the running executable, keeps the old file under
// "<name>.previous", renames the new one over the executable's name and starts
// it with `args` (program path first). Waits until the new program reports
// that it has started; then drops the kept file and returns, and this process
// should end. When the new program does not start, the old file is put back
// and the error says why.
Result<void> install_and_restart(const std::string& package, const std::vector<std::string>& args);

// In a program started by install_and_restart: tells the previous copy that
// this one has started, then waits for it to end and give up the single
// instance `app_id`. Does nothing in a program started any other way.
void take_over_from_previous_copy(const char* app_id);

}  // namespace fenmor::gtk
