/*
 * Tests CredentialManagerStore against the real Windows Credential Manager, along with the
 * session-token commands built on it. Each test uses a service name that is unique per run, so its
 * generic credential, named service + "/" + account, cannot collide with another test's. TearDown
 * deletes that credential afterwards. Some tests also read and write credentials directly through
 * the Win32 API, to check what the store actually keeps and how it handles values it did not
 * write.
 */
#include <windows.h>

#include <wincred.h>

#include <gtest/gtest.h>

#include "commands.h"
#include "credential_store.h"
#include "session_token.h"
#include "text.h"
#include "win32_test_support.h"

namespace fenmor::win32 {
namespace {

class CredentialManager : public ::testing::Test {
protected:
    // A failed delete is ignored, because several tests leave nothing behind to delete.
    void TearDown() override { CredDeleteW(target().c_str(), CRED_TYPE_GENERIC, 0); }

    std::wstring target() const { return credential_target(service, account); }
    // How many credentials Credential Manager holds under the pair's name.
    int stored_count() const {
        DWORD count = 0;
        PCREDENTIALW* found = nullptr;
        if (!CredEnumerateW(target().c_str(), 0, &count, &found)) return 0;
        CredFree(found);
        return static_cast<int>(count);
    }

    const std::string service = to_utf8(unique_name(L"io.fenmor.desktop.test"));
    const std::string account = "session";
    CredentialManagerStore store;
};

// Reading an absent credential succeeds with a count of 0 rather than failing. Removing an absent
// credential also succeeds, every time it is repeated.
TEST_F(CredentialManager, NothingStoredReadsAsNoneAndClearingTwiceSucceeds) {
    auto read = store.read(service, account);
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(read->count, 0u);
    EXPECT_FALSE(read->secret.has_value());
    EXPECT_TRUE(store.remove(service, account).ok());
    EXPECT_TRUE(store.remove(service, account).ok());
}

TEST_F(CredentialManager, WritingAgainReplacesTheOneCredential) {
    ASSERT_TRUE(store.write(service, account, "first-token").ok());
    ASSERT_TRUE(store.write(service, account, "second-token").ok());
    // The largest secret Windows takes still fits.
    ASSERT_TRUE(store.write(service, account, std::string(5 * 512, 't')).ok());
    ASSERT_TRUE(store.write(service, account, "second-token").ok());
    EXPECT_EQ(stored_count(), 1);
    auto read = store.read(service, account);
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(read->count, 1u);
    EXPECT_EQ(read->secret.value(), "second-token");

    // The stored credential is named service/session, carries the account as its user name, and
    // uses enterprise persistence.
    PCREDENTIALW raw = nullptr;
    ASSERT_TRUE(CredReadW(target().c_str(), CRED_TYPE_GENERIC, 0, &raw));
    EXPECT_EQ(std::wstring(raw->TargetName), to_wide(service) + L"/session");
    EXPECT_EQ(std::wstring(raw->UserName), L"session");
    EXPECT_EQ(raw->Persist, static_cast<DWORD>(CRED_PERSIST_ENTERPRISE));
    CredFree(raw);
}

// Secrets are stored as their UTF-8 bytes, not widened to UTF-16. The blob read through the API
// must equal the string byte for byte, for a long token, for multibyte text and for a single byte.
TEST_F(CredentialManager, SecretsAreStoredAsTheirUtf8BytesAndReadBackExactly) {
    std::string signed_token = "eyJhbGciOiJIUzI1NiJ9.";
    while (signed_token.size() < 700) signed_token += "eyJzdWIiOiJkZW1vQGZlbm1vci5sb2NhbCJ9-_";
    const std::string secrets[] = {signed_token, "Zo\xC3\xAB \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x94\x91", "x"};
    for (const std::string& secret : secrets) {
        auto written = store.write(service, account, secret);
        ASSERT_TRUE(written.ok()) << written.error();
        PCREDENTIALW raw = nullptr;
        ASSERT_TRUE(CredReadW(target().c_str(), CRED_TYPE_GENERIC, 0, &raw));
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(raw->CredentialBlob), raw->CredentialBlobSize), secret);
        CredFree(raw);
        auto read = store.read(service, account);
        ASSERT_TRUE(read.ok()) << read.error();
        EXPECT_EQ(read->secret.value(), secret);
    }
}

TEST_F(CredentialManager, DeletedFromOutsideReadsAsNone) {
    ASSERT_TRUE(store.write(service, account, "token").ok());
    ASSERT_TRUE(CredDeleteW(target().c_str(), CRED_TYPE_GENERIC, 0));
    auto read = store.read(service, account);
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(read->count, 0u);
    EXPECT_FALSE(read->secret.has_value());
}

// Each refused write leaves the earlier "kept" secret readable: a secret that is too long, a
// service name containing a slash, and an empty service name.
TEST_F(CredentialManager, FailuresAreReportedAndLeaveTheStoreAsItWas) {
    ASSERT_TRUE(store.write(service, account, "kept").ok());

    auto too_long = store.write(service, account, std::string(5 * 512 + 1, 'a'));
    ASSERT_FALSE(too_long.ok());
    EXPECT_NE(too_long.error().find("longer than the credential store allows"), std::string::npos);
    EXPECT_FALSE(store.write(service + "/other", account, "x").ok());
    EXPECT_FALSE(store.write("", account, "x").ok());
    EXPECT_EQ(store.read(service, account)->secret.value(), "kept");

    // Bytes another program left behind that are not UTF-8.
    unsigned char invalid[] = {'o', 'k', 0xC3, 0x28};
    // A credential written directly with a blob that is not UTF-8 makes read fail with an error
    // instead of returning altered text.
    std::wstring name = target();
    CREDENTIALW raw{};
    raw.Type = CRED_TYPE_GENERIC;
    raw.TargetName = name.data();
    raw.CredentialBlobSize = sizeof invalid;
    raw.CredentialBlob = invalid;
    raw.Persist = CRED_PERSIST_LOCAL_MACHINE;
    ASSERT_TRUE(CredWriteW(&raw, 0));
    auto read = store.read(service, account);
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error(), "the stored secret is not valid UTF-8");
}

// The three commands of the page on the real store.
TEST_F(CredentialManager, SessionTokenCommandsRoundTrip) {
    CommandTable table;
    add_session_token_commands(table, store);
    // Dispatch must accept the name and answer through the callback at once, because out is
    // dereferenced without a check.
    auto call = [&](std::string_view name, const Json& args) {
        std::optional<CommandResult> out;
        EXPECT_TRUE(table.dispatch(name, CallContext{"main"}, args, [&](CommandResult r) { out = std::move(r); }));
        return *out;
    };
    // The commands work on the program's own credential; keep it out of the way.
    const std::string real_target = "io.fenmor.desktop/session";
    // The test skips if this user already has a real session credential, so it never overwrites or
    // clears that credential.
    PCREDENTIALW before = nullptr;
    const bool had_one = CredReadW(to_wide(real_target).c_str(), CRED_TYPE_GENERIC, 0, &before);
    if (had_one) {
        CredFree(before);
        GTEST_SKIP() << "this user has a Fenmor session; not touching it";
    }
    // Read gives null when nothing is stored, write and clear return null, and clearing twice
    // still succeeds.
    EXPECT_EQ(call("read_session_token", Json::object())->dump(), "null");
    EXPECT_EQ(call("write_session_token", Json{{"token", "t\xC3\xB6ken"}})->dump(), "null");
    EXPECT_EQ(*call("read_session_token", Json::object()), Json("t\xC3\xB6ken"));
    EXPECT_EQ(call("clear_session_token", Json::object())->dump(), "null");
    EXPECT_EQ(call("clear_session_token", Json::object())->dump(), "null");
    EXPECT_EQ(call("read_session_token", Json::object())->dump(), "null");
}

}  // namespace
}  // namespace fenmor::win32
