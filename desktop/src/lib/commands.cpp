/*
 * Reads typed arguments out of a command's JSON object, turning an absent or wrongly typed key
 * into an error that names the key, the command and what arrived. CommandTable maps names to
 * handlers; dispatch looks one up and calls it with the caller, the arguments and a reply
 * callback, and add_sync adapts handlers that return their answer directly.
 */
#include "commands.h"

#include <utility>

namespace fenmor {

namespace {

std::string describe(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null: return "null";
        // The text becomes the "got" part of an invalid-argument error, for example boolean
        // `true`, or string "abc" with dump's quotes.
        case Json::value_t::boolean: return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float: return "number `" + value.dump() + "`";
        case Json::value_t::string: return "string " + value.dump();
        case Json::value_t::array: return "an array";
        case Json::value_t::object: return "an object";
        default: return "a value of unknown type";
    }
}

Error missing(std::string_view key, std::string_view command) {
    return make_error("command " + std::string(command) + " missing required key " + std::string(key));
}

Error invalid(std::string_view key, std::string_view command, std::string_view expected, const Json& got) {
    return make_error("invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: expected " +
                      std::string(expected) + ", got " + describe(got));
}

const Json* find_key(const Json& args, std::string_view key) {
    // Arguments that are not an object behave as if every key were absent, so a required key
    // reports as missing rather than invalid.
    if (!args.is_object()) return nullptr;
    auto it = args.find(key);
    return it == args.end() ? nullptr : &*it;
}

}  // namespace

Result<std::string> string_arg(const Json& args, std::string_view key, std::string_view command) {
    const Json* value = find_key(args, key);
    if (value == nullptr) return missing(key, command);
    if (!value->is_string()) return invalid(key, command, "a string", *value);
    return value->get<std::string>();
}

Result<std::optional<std::string>> optional_string_arg(const Json& args, std::string_view key,
                                                       std::string_view command) {
    const Json* value = find_key(args, key);
    // An absent key and an explicit null both give an empty optional; only a value of another type
    // is an error.
    if (value == nullptr || value->is_null()) return std::optional<std::string>{};
    if (!value->is_string()) return invalid(key, command, "a string or null", *value);
    return std::optional<std::string>{value->get<std::string>()};
}

Result<std::uint64_t> id_arg(const Json& args, std::string_view key, std::string_view command) {
    const Json* value = find_key(args, key);
    if (value == nullptr) return missing(key, command);
    // Both signed and unsigned integer storage are accepted as long as the value is non-negative.
    // A value such as -1 is rejected, and a number stored as a float fails both tests.
    if (!value->is_number_unsigned() && !(value->is_number_integer() && value->get<std::int64_t>() >= 0)) {
        return invalid(key, command, "a non-negative integer", *value);
    }
    return value->get<std::uint64_t>();
}

void CommandTable::add(std::string name, Handler handler) {
    // Adding a name that is already present replaces its handler.
    handlers_[std::move(name)] = std::move(handler);
}

void CommandTable::add_sync(std::string name, SyncHandler handler) {
    add(std::move(name), [h = std::move(handler)](const CallContext& caller, const Json& args, const Reply& reply) {
        // The sync handler's result is passed to reply before the wrapper returns, so each
        // dispatched call replies exactly once.
        reply(h(caller, args));
    });
}

bool CommandTable::contains(std::string_view name) const {
    return handlers_.find(name) != handlers_.end();
}

bool CommandTable::dispatch(std::string_view name, const CallContext& caller, const Json& args,
                            const Reply& reply) const {
    auto it = handlers_.find(name);
    // For an unknown name the function returns false without calling reply; answering the caller
    // is left to whoever called dispatch.
    if (it == handlers_.end()) return false;
    it->second(caller, args, reply);
    return true;
}

}  // namespace fenmor
