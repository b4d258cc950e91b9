#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "result.h"

namespace fenmor {

using Json = nlohmann::json;
using CommandResult = Result<Json>;
// Completes a call: a value resolves it, an error text rejects it. Called once,
// on the UI thread.
using Reply = std::function<void(CommandResult)>;

// Argument decoding with the bridge's two argument-error texts.
Result<std::string> string_arg(const Json& args, std::string_view key, std::string_view command);
// Absent and null both mean "not given".
Result<std::optional<std::string>> optional_string_arg(const Json& args, std::string_view key,
                                                       std::string_view command);
Result<std::uint64_t> id_arg(const Json& args, std::string_view key, std::string_view command);

// Who a command runs for: the window whose page called it. It travels beside
// the page's arguments, never inside them.
struct CallContext {
    std::string window;
};

// Commands looked up by exact, case-sensitive name.
class CommandTable {
public:
    using Handler = std::function<void(const CallContext& caller, const Json& args, Reply reply)>;
    using SyncHandler = std::function<CommandResult(const CallContext& caller, const Json& args)>;

    void add(std::string name, Handler handler);
    void add_sync(std::string name, SyncHandler handler);
    [[nodiscard]] bool contains(std::string_view name) const;
    // Runs the command and returns true, or returns false for an unknown name.
    bool dispatch(std::string_view name, const CallContext& caller, const Json& args, const Reply& reply) const;

private:
    std::map<std::string, Handler, std::less<>> handlers_;
};

}  // namespace fenmor
