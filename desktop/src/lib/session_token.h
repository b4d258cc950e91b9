#pragma once

#include "commands.h"
#include "platform.h"

namespace fenmor {

// read_session_token, write_session_token and clear_session_token on the
// session credential of the store.
void add_session_token_commands(CommandTable& table, CredentialStore& store);

}  // namespace fenmor
