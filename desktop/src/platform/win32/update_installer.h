#pragma once

#include <windows.h>

#include <string>

#include "result.h"

// Installing an update on Windows: the package is a new build of the .exe.
// A running .exe cannot be overwritten, but it can be renamed.
namespace fenmor::win32 {

// Writes `package` beside `exe` as "<exe>.new", renames the running `exe` to
// "<exe>.old", moves the new file to `exe` and starts it with `arguments` (the
// command line after the program's name), telling it this process's id. When
// the new program cannot be started, the old file is moved back and the
// error says why. On success this process should end; "<exe>.old" stays until
// the new program's next start removes it.
Result<void> replace_and_restart(const std::wstring& exe, const std::string& package, const std::wstring& arguments);

// In a program started by replace_and_restart: waits (at most a minute) for
// the previous copy to end. Does nothing in a program started otherwise.
void wait_for_previous_copy();

// The part of a command line after the program's name, as it was written.
std::wstring arguments_after_program(const wchar_t* command_line);

// Removes what an update left aside beside `exe`, if anything.
void remove_left_aside(const std::wstring& exe);

}  // namespace fenmor::win32
