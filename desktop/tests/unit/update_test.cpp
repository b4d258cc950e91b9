/*
 * Tests the update path: parsing and ordering semantic versions, parsing the manifest with its
 * exact error texts, strict Base64 decoding, minisign verification against fixture files signed
 * when the tests were configured, poisoning of the pending-update slot, and the update task run
 * end to end through a Shell on FakePlatform. The Updating fixture serves manifests and packages
 * through the fake's http table and runs the queued background check with attempt. It then reads
 * the outcome back through requests, timers, captured standard error, the update-ready scripts
 * sent to the main window, and the pending_update and install_update commands. Each test builds
 * its own fixtures, so no state carries from one test to the next.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "base64.h"
#include "fake_platform.h"
#include "minisign.h"
#include "semver.h"
#include "shell.h"
#include "update_manifest.h"

namespace fenmor {
namespace {

using testing::FakePlatform;

// Reads a fixture from the FENMOR_UPDATE_FIXTURES directory as raw bytes. A missing file records a
// non-fatal failure and yields an empty string, which later checks such as the non-empty package
// assertion then catch.
std::string fixture(const std::string& name) {
    std::ifstream in(std::string(FENMOR_UPDATE_FIXTURES) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in.good()) << "missing fixture " << name;
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// A standard padded Base64 encoder used to build inputs for the code under test. Each group of
// three bytes is packed into 24 bits and read out six bits at a time, and a short final group is
// padded with '='. Example: "M" is 0x4D, so n = 0x4D0000, which gives indices 19 and 16, that is
// "T" and "Q", then "==". This is the same "TQ==" that the decoder test expects.
std::string base64(std::string_view bytes) {
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        unsigned n = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) n |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) n |= static_cast<unsigned char>(bytes[i + 2]);
        out += alphabet[n >> 18 & 63];
        out += alphabet[n >> 12 & 63];
        out += i + 1 < bytes.size() ? alphabet[n >> 6 & 63] : '=';
        out += i + 2 < bytes.size() ? alphabet[n & 63] : '=';
    }
    return out;
}

// Replaces only the first occurrence. If from is absent, the test records a failure and the text
// comes back unchanged, so a tampering case cannot pass unnoticed against the unmodified input.
std::string replace(std::string text, const std::string& from, const std::string& to) {
    auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// Numeric identifiers compare as numbers, so 0.10.0 is above 0.2.0. Alphanumeric identifiers
// compare as text, and a numeric identifier ranks below an alphanumeric one. A shorter pre-release
// list ranks lower, and a pre-release ranks below its release. The last row uses 2^64−1 as a major
// version.
TEST(SemVer, ComparesBySemanticVersionPrecedence) {
    // Each row: a < b.
    const std::vector<std::pair<const char*, const char*>> ordered = {
        {"0.2.0", "0.3.0"},
        {"0.2.0", "0.10.0"},
        {"0.9.9", "1.0.0"},
        {"1.0.0", "1.0.1"},
        {"1.0.0-alpha", "1.0.0"},
        {"1.0.0-alpha", "1.0.0-alpha.1"},
        {"1.0.0-alpha.1", "1.0.0-alpha.beta"},
        {"1.0.0-alpha.beta", "1.0.0-beta"},
        {"1.0.0-beta.2", "1.0.0-beta.11"},
        {"1.0.0-beta.11", "1.0.0-rc.1"},
        {"1.0.0-rc.1", "1.0.0"},
        {"0.2.0", "0.2.1-rc.1"},
        {"2.0.0", "18446744073709551615.0.0"},
    };
    for (auto [a, b] : ordered) {
        auto va = parse_semver(a);
        auto vb = parse_semver(b);
        // A row that fails to parse stops the test here, because the dereferences below would
        // otherwise be invalid.
        ASSERT_TRUE(va && vb) << a << " " << b;
        EXPECT_LT(compare_semver(*va, *vb), 0) << a << " < " << b;
        // Checking the reverse direction as well catches a comparison that is not antisymmetric.
        EXPECT_GT(compare_semver(*vb, *va), 0) << b << " > " << a;
    }
    // Build metadata does not count.
    EXPECT_EQ(compare_semver(*parse_semver("1.0.0+build.1"), *parse_semver("1.0.0+build.2")), 0);
    // Build metadata after '+' is ignored even when a pre-release is present.
    EXPECT_EQ(compare_semver(*parse_semver("1.0.0-rc.1+x"), *parse_semver("1.0.0-rc.1")), 0);
}

// Refused forms include fewer or more than three parts, leading zeros in numeric parts or numeric
// pre-release identifiers, a 'v' prefix, empty identifiers, underscore or non-ASCII characters, a
// leading space, and a 20-digit major version larger than the one accepted in the ordering test.
TEST(SemVer, RefusesWhatIsNotASemanticVersion) {
    for (const char* bad : {"", "1", "1.0", "1.0.0.0", "01.0.0", "1.00.0", "v1.0.0", "1.0.0-", "1.0.0-a..b",
                            "1.0.0-01", "1.0.0+", "1.0.0+a_b", "1.0.0-é", " 1.0.0", "1.0.-1", "99999999999999999999.0.0"}) {
        EXPECT_FALSE(parse_semver(bad).has_value()) << bad;
    }
    // "01a" is alphanumeric, so its leading zero is allowed, unlike the numeric "01" refused
    // above. The build part comes back as one string with its dots kept.
    auto v = parse_semver("1.2.3-rc.01a+exp.sha.5114f85");
    ASSERT_TRUE(v);
    EXPECT_EQ(v->pre_release, (std::vector<std::string>{"rc", "01a"}));
    EXPECT_EQ(v->build, "exp.sha.5114f85");
}

TEST(UpdateManifest, ReadsThePlatformEntryOrTheTopLevelFields) {
    // The platform entry's url and signature take precedence over the top-level ones. Version,
    // notes and pub_date still come from the top level.
    auto entry = parse_manifest(R"({"version":"0.3.0","notes":"n","pub_date":"2026-12-01T10:00:00Z",
        "url":"https://top/ignored","signature":"top",
        "platforms":{"windows-x86_64":{"url":"https://w","signature":"sw"},
                     "linux-x86_64":{"url":"https://l","signature":"sl"}}})",
                                "linux-x86_64");
    ASSERT_TRUE(entry) << entry.error();
    EXPECT_EQ(entry->version, "0.3.0");
    EXPECT_EQ(entry->url, "https://l");
    EXPECT_EQ(entry->signature, "sl");
    EXPECT_EQ(entry->notes, "n");
    EXPECT_EQ(entry->pub_date, "2026-12-01T10:00:00Z");

    // Without a platforms object, the top-level url and signature are used. An absent notes stays
    // empty rather than defaulting to some text.
    auto top = parse_manifest(R"({"version":"1.0.0-rc.1","url":"https://t","signature":"st"})", "linux-x86_64");
    ASSERT_TRUE(top) << top.error();
    EXPECT_EQ(top->url, "https://t");
    EXPECT_EQ(top->signature, "st");
    EXPECT_FALSE(top->notes.has_value());
}

TEST(UpdateManifest, NamesWhatIsWrong) {
    // Each malformed manifest must fail with exactly this message. The case whose platforms object
    // lacks linux-x86_64 shows there is no fallback to the top-level url and signature once
    // platforms is present.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {R"({"version":"0.3.0","url":"u")", "the update manifest is not valid JSON"},
        {"", "the update manifest is not valid JSON"},
        {R"(["0.3.0"])", "the update manifest is not a JSON object"},
        {R"({"url":"u","signature":"s"})", "the update manifest has no `version`"},
        {R"({"version":3,"url":"u","signature":"s"})", "the update manifest's `version` is not a text"},
        {R"({"version":"3.0","url":"u","signature":"s"})",
         "the update manifest's version \"3.0\" is not a semantic version"},
        {R"({"version":"0.3.0","signature":"s"})", "the update manifest has no `url`"},
        {R"({"version":"0.3.0","url":"u"})", "the update manifest has no `signature`"},
        {R"({"version":"0.3.0","url":["u"],"signature":"s"})", "the update manifest's `url` is not a text"},
        {R"({"version":"0.3.0","notes":5,"url":"u","signature":"s"})", "the update manifest's `notes` is not a text"},
        {R"({"version":"0.3.0","platforms":[],"url":"u","signature":"s"})",
         "the update manifest's `platforms` is not an object"},
        {R"({"version":"0.3.0","platforms":{"windows-x86_64":{"url":"u","signature":"s"}},"url":"u","signature":"s"})",
         "the update manifest has no entry for platform linux-x86_64"},
        {R"({"version":"0.3.0","platforms":{"linux-x86_64":"u"}})",
         "the update manifest's entry for linux-x86_64 is not an object"},
        {R"({"version":"0.3.0","platforms":{"linux-x86_64":{"url":"u"}}})",
         "the update manifest's entry for linux-x86_64 has no `signature`"},
        {R"({"version":"0.3.0","platforms":{"linux-x86_64":{"url":"u","signature":false}}})",
         "the update manifest's entry for linux-x86_64's `signature` is not a text"},
    };
    // Every case parses for linux-x86_64, matching the platform named in the expected messages.
    for (auto [json, error] : cases) {
        auto r = parse_manifest(json, "linux-x86_64");
        ASSERT_FALSE(r) << json;
        EXPECT_EQ(r.error(), error) << json;
    }
}

// Only canonical padded text decodes: '=' may appear only at the end, the length must be a
// multiple of four, and line breaks and the URL-safe '-' are refused. The empty string decodes to
// the empty string.
TEST(Base64, DecodesPaddedTextOnly) {
    EXPECT_EQ(base64_decode("TWFu"), "Man");
    EXPECT_EQ(base64_decode("TWE="), "Ma");
    EXPECT_EQ(base64_decode("TQ=="), "M");
    EXPECT_EQ(base64_decode(""), "");
    for (const char* bad : {"TWF", "TW=u", "T===", "TWFu\n", "TW-u", "=TWF"}) {
        EXPECT_FALSE(base64_decode(bad).has_value()) << bad;
    }
}

// The package and signatures made by minisign when the tests were configured.
struct Signed {
    // Each member is read when the struct is built: the signed package, the trusted public key, an
    // unrelated key, and two signatures of the same package.
    std::string package = fixture("package.bin");
    std::string key = fixture("key.pub");
    std::string other_key = fixture("other.pub");
    std::string prehashed = fixture("package.prehashed.minisig");
    std::string legacy = fixture("package.legacy.minisig");
};

// Decodes the key, then the signature, and stops at the first decoding error. Malformed input
// therefore reports its own message before verification runs.
Result<void> check(std::string_view package, std::string_view key, std::string_view signature) {
    auto k = minisign::decode_public_key(key);
    if (!k) return make_error(k.error());
    auto s = minisign::decode_signature(signature);
    if (!s) return make_error(s.error());
    return minisign::verify(package, *k, *s);
}

// Splits the text on newlines with getline. A trailing newline adds no empty last element, so a
// four-line signature file gives exactly four entries.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

TEST(Minisign, VerifiesBothKindsOfSignatureAndRefusesEveryTampering) {
    Signed f;
    ASSERT_FALSE(f.package.empty());
    // The signature file's four lines are the untrusted comment, the signature line, the trusted
    // comment and the global signature. The cases below tamper with them one at a time.
    auto sig_lines = lines(f.prehashed);
    ASSERT_EQ(sig_lines.size(), 4u);
    // The same signature with another key's id in its signature line.
    auto other_id = *base64_decode(lines(f.other_key)[1]);
    auto raw_sig = *base64_decode(sig_lines[1]);
    std::string foreign_id_sig = sig_lines[0] + "\n" + base64(raw_sig.substr(0, 2) + other_id.substr(2, 8) + raw_sig.substr(10)) +
                                 "\n" + sig_lines[2] + "\n" + sig_lines[3] + "\n";
    // The other key's bytes under the trusted key's id.
    auto own_id = *base64_decode(lines(f.key)[1]);
    // Keeps the trusted key's algorithm and id (its first ten bytes) but takes the other key's
    // remaining bytes. The id comparison therefore passes, and only the cryptographic check can
    // refuse this key.
    std::string impostor_key = base64(own_id.substr(0, 10) + other_id.substr(10));
    std::string tampered_package = f.package;
    // Flips the lowest bit of the middle byte, a one-bit change the signature must still catch.
    tampered_package[tampered_package.size() / 2] ^= 1;

    struct Case {
        const char* name;
        std::string package, key, signature;
        const char* error;  // nullptr: verifies
    };
    // The key and signature are accepted as file text, as the Base64 of that text, or, for the
    // key, as the bare key line. The global signature covers the trusted comment, so editing that
    // comment fails even though the package itself is intact.
    const std::vector<Case> cases = {
        {"prehashed", f.package, f.key, f.prehashed, nullptr},
        {"legacy", f.package, f.key, f.legacy, nullptr},
        {"signature as Base64, key as Base64 of its file", f.package, base64(f.key), base64(f.prehashed), nullptr},
        {"key as its key line", f.package, lines(f.key)[1], f.legacy, nullptr},
        {"tampered package", tampered_package, f.key, f.prehashed,
         "the update's signature does not match the downloaded package"},
        {"tampered package, legacy", tampered_package, f.key, f.legacy,
         "the update's signature does not match the downloaded package"},
        {"one byte more", f.package + "x", f.key, f.prehashed,
         "the update's signature does not match the downloaded package"},
        {"tampered trusted comment", f.package, f.key, replace(f.prehashed, "hashed", "hashes"),
         "the update signature's trusted comment does not verify"},
        {"wrong key id", f.package, f.key, foreign_id_sig, nullptr},
        {"wrong key", f.package, f.other_key, f.prehashed, nullptr},
        {"another key under the trusted key's id", f.package, impostor_key, f.prehashed,
         "the update's signature does not match the downloaded package"},
        {"truncated signature line", f.package, f.key, replace(f.prehashed, sig_lines[1], sig_lines[1].substr(0, 96)),
         "the update signature's signature line is malformed"},
        {"no global signature", f.package, f.key, f.prehashed.substr(0, f.prehashed.find(sig_lines[3])),
         "the update signature is not a minisign signature (four lines expected)"},
        {"truncated global signature", f.package, f.key, replace(f.prehashed, sig_lines[3], sig_lines[3].substr(0, 84)),
         "the update signature's global signature is malformed"},
        {"unknown algorithm", f.package, f.key, replace(f.prehashed, sig_lines[1], base64("EX" + raw_sig.substr(2))),
         "the update signature uses an unknown algorithm"},
        {"not a signature", f.package, f.key, "not a signature",
         "the update signature is neither a minisign signature nor its Base64 encoding"},
        {"not a key", f.package, "RWQ=", f.prehashed, "the update public key is not a minisign public key"},
    };
    for (const Case& c : cases) {
        auto r = check(c.package, c.key, c.signature);
        // The two key-mismatch cases carry no fixed message, because the message embeds both key
        // ids. Only its fixed phrases are checked. The refusal comes both from an id changed in
        // the signature and from verifying with a different key.
        if (std::string(c.name) == "wrong key id" || std::string(c.name) == "wrong key") {
            ASSERT_FALSE(r) << c.name;
            EXPECT_NE(r.error().find("the update was signed with key "), std::string::npos) << c.name << ": " << r.error();
            EXPECT_NE(r.error().find(", not the trusted key "), std::string::npos) << c.name;
        } else if (c.error == nullptr) {
            EXPECT_TRUE(r) << c.name << ": " << r.error();
        } else {
            ASSERT_FALSE(r) << c.name;
            EXPECT_EQ(r.error(), c.error) << c.name;
        }
    }
    // The key id reads as minisign prints it in the key's comment.
    auto key = minisign::decode_public_key(f.key);
    ASSERT_TRUE(key);
    // key_id_text must render the id exactly as it appears in the key file's comment line.
    EXPECT_NE(lines(f.key)[0].find(minisign::key_id_text(key->key_id)), std::string::npos);
}

// A callback that throws inside with_lock poisons the slot, and the exception still reaches the
// caller. Afterwards version, take and park all return false and leave their outputs empty.
TEST(PendingSlot, AHolderThatFailsPoisonsTheSlot) {
    PendingSlot slot;
    ASSERT_TRUE(slot.park({"0.3.0", "u", "s", "bytes"}));
    EXPECT_THROW(slot.with_lock([](std::optional<PendingUpdate>&) { throw std::runtime_error("failed inside"); }),
                 std::runtime_error);
    std::optional<std::string> version;
    EXPECT_FALSE(slot.version(version));
    EXPECT_FALSE(version.has_value());
    std::optional<PendingUpdate> taken;
    EXPECT_FALSE(slot.take(taken));
    EXPECT_FALSE(taken.has_value());
    EXPECT_FALSE(slot.park({"0.4.0", "u", "s", "b"}));
}

// A shell on the fake platform whose update host is the fake's `http` table.
struct Updating {
    static constexpr const char* endpoint = "https://download.test/latest.json";
    static constexpr const char* package_url = "https://download.test/fenmor-0.3.0";

    FakePlatform platform;
    Signed f;
    // The shell trusts the Base64 of the whole key file, reports itself as 0.2.0 on linux-x86_64,
    // and checks the endpoint.
    Shell shell{platform, embedded_assets(),
                UpdateSettings{endpoint, base64(f.key), "0.2.0", "linux-x86_64"}};

    // Running the shell queues the first check on the fake's background queue. The two messages
    // make the main window listen for update-ready, so announcements reach it as scripts.
    Updating() {
        shell.run();
        shell.handle_message("main", R"({"cmd":"bridge.ready"})", [](CommandResult) {});
        shell.handle_message("main", R"({"cmd":"event.listen","args":{"event":"update-ready"}})", [](CommandResult) {});
    }
    // Serves a manifest offering the given version, with this platform's package URL and
    // signature, and serves the fixture package at that URL.
    void offer(const std::string& version, const std::string& signature) {
        Json manifest = {{"version", version},
                         {"platforms", {{"linux-x86_64", {{"url", package_url}, {"signature", signature}}}}}};
        platform.http[endpoint] = {200, manifest.dump()};
        platform.http[package_url] = {200, f.package};
    }
    // Runs the pending attempt; what it wrote on standard error.
    std::string attempt() {
        ::testing::internal::CaptureStderr();
        platform.run_background();
        return ::testing::internal::GetCapturedStderr();
    }
    // The reply is expected through the callback before handle_message returns. When none comes,
    // as when a successful install quits, the caller gets the "(no reply)" error.
    CommandResult call(const std::string& message) {
        std::optional<CommandResult> out;
        shell.handle_message("main", message, [&](CommandResult r) { out.emplace(std::move(r)); });
        return out ? *out : CommandResult(make_error("(no reply)"));
    }
    // Collects every script sent to the main window that mentions update-ready.
    std::vector<std::string> announcements() {
        std::vector<std::string> out;
        for (const auto& s : platform.fake("main").scripts) {
            if (s.find("update-ready") != std::string::npos) out.push_back(s);
        }
        return out;
    }
};

// One attempt fetches the manifest and then the package, with a user agent naming the current
// version and platform. The verified package is parked and announced once, and no timer or further
// job is left behind.
TEST(UpdateTask, ANewerSignedVersionIsParkedAndAnnouncedOnce) {
    Updating u;
    u.offer("0.3.0", u.f.prehashed);
    EXPECT_EQ(u.platform.background.size(), 1u) << "the check starts with setup, on a worker";
    EXPECT_EQ(u.attempt(), "");
    EXPECT_EQ(u.shell.update_task().state(), UpdateTask::State::parked);
    EXPECT_EQ(u.platform.requests, (std::vector<std::string>{Updating::endpoint, Updating::package_url}));
    EXPECT_EQ(u.platform.user_agent, "Fenmor/0.2.0 (linux-x86_64)");
    auto said = u.announcements();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find(R"({"version":"0.3.0"})"), std::string::npos) << said[0];
    // Nothing more is checked in this run.
    EXPECT_TRUE(u.platform.timers.empty());
    EXPECT_TRUE(u.platform.background.empty());
    EXPECT_EQ(u.call(R"({"cmd":"pending_update"})").value(), Json("0.3.0"));
    EXPECT_EQ(u.call(R"({"cmd":"pending_update"})").value(), Json("0.3.0"));

    // Two installs: one installer gets the verified bytes, the second finds nothing.
    EXPECT_EQ(u.call(R"({"cmd":"install_update"})").error(), "(no reply)");
    EXPECT_EQ(u.call(R"({"cmd":"install_update"})").error(), "no update is ready");
    EXPECT_EQ(u.platform.installed, std::vector<std::string>{u.f.package});
    EXPECT_EQ(u.platform.quits, 1);
}

TEST(UpdateTask, NothingNewerOrA204ParksNothingAndChecksAgainADayLater) {
    // Equal, older, a pre-release of the current version and the current version plus build
    // metadata all count as not newer. The package is never requested, and a single 86400-second
    // (one day) timer is set.
    for (const char* version : {"0.2.0", "0.1.9", "0.2.0-rc.1", "0.2.0+build.5"}) {
        Updating u;
        u.offer(version, u.f.prehashed);
        EXPECT_EQ(u.attempt(), "") << version;
        EXPECT_EQ(u.platform.requests, std::vector<std::string>{Updating::endpoint}) << version;
        ASSERT_EQ(u.platform.timers.size(), 1u);
        EXPECT_EQ(u.platform.timers[0].first, std::chrono::seconds(86400));
        EXPECT_TRUE(u.announcements().empty());
        EXPECT_EQ(u.call(R"({"cmd":"pending_update"})").value(), Json(nullptr));
    }
    Updating u;
    // A 204 reply leaves the task waiting, with the same single retry timer.
    u.platform.http[Updating::endpoint] = {204, ""};
    EXPECT_EQ(u.attempt(), "");
    EXPECT_EQ(u.shell.update_task().state(), UpdateTask::State::waiting);
    EXPECT_EQ(u.platform.timers.size(), 1u);
}

TEST(UpdateTask, EveryFailureIsOneLineOnStandardErrorAndNothingIsParked) {
    struct Case {
        const char* name;
        std::function<void(Updating&)> arrange;
        std::string line;
    };
    // With no http entry the fake cannot connect at all. In the download-refused case, the
    // reported reason is the download's status.
    const std::vector<Case> cases = {
        {"unreachable", [](Updating&) {}, "could not connect to https://download.test/latest.json"},
        {"server error", [](Updating& u) { u.platform.http[Updating::endpoint] = {500, "oops"}; },
         "the update endpoint answered with status 500"},
        {"unreadable manifest", [](Updating& u) { u.platform.http[Updating::endpoint] = {200, "<html>"}; },
         "the update manifest is not valid JSON"},
        {"bad signature",
         [](Updating& u) {
             u.offer("0.3.0", u.f.prehashed);
             u.platform.http[Updating::package_url].body += "tampered";
         },
         "the update's signature does not match the downloaded package"},
        {"download refused",
         [](Updating& u) {
             u.offer("0.3.0", u.f.legacy);
             u.platform.http[Updating::package_url] = {404, ""};
         },
         "the update download answered with status 404"},
    };
    // Each failure writes exactly one line, "update check failed: " plus the reason, parks nothing
    // and still arms the one-day retry. The bad-signature case shows the package is verified
    // before it is parked.
    for (const Case& c : cases) {
        Updating u;
        c.arrange(u);
        EXPECT_EQ(u.attempt(), "update check failed: " + c.line + "\n") << c.name;
        EXPECT_TRUE(u.announcements().empty()) << c.name;
        EXPECT_EQ(u.call(R"({"cmd":"pending_update"})").value(), Json(nullptr)) << c.name;
        ASSERT_EQ(u.platform.timers.size(), 1u) << c.name;
        EXPECT_EQ(u.platform.timers[0].first, std::chrono::seconds(86400)) << c.name;
    }
}

// The failed first attempt arms the daily timer. Advancing the clock fires it, and the second
// attempt finds the offer now being served and parks it.
TEST(UpdateTask, AnUnreachableHostAtStartIsCheckedAgainADayLater) {
    Updating u;
    EXPECT_NE(u.attempt(), "");
    u.offer("0.3.0", u.f.legacy);
    u.platform.advance_clock();
    EXPECT_EQ(u.attempt(), "");
    EXPECT_EQ(u.call(R"({"cmd":"pending_update"})").value(), Json("0.3.0"));
    EXPECT_EQ(u.announcements().size(), 1u);
}

// Poisoning the slot before the check makes parking fail. The task ends instead of rescheduling,
// pending_update reports null, and install_update returns the poisoned-lock error.
TEST(UpdateTask, APoisonedSlotParksNothingAndAnnouncesNothing) {
    Updating u;
    u.offer("0.3.0", u.f.prehashed);
    EXPECT_THROW(u.shell.pending().with_lock([](std::optional<PendingUpdate>&) { throw std::bad_alloc(); }),
                 std::bad_alloc);
    EXPECT_EQ(u.attempt(), "update check failed: pending update lock poisoned\n");
    EXPECT_EQ(u.shell.update_task().state(), UpdateTask::State::ended);
    EXPECT_TRUE(u.announcements().empty());
    EXPECT_TRUE(u.platform.timers.empty());
    EXPECT_EQ(u.call(R"({"cmd":"pending_update"})").value(), Json(nullptr));
    EXPECT_EQ(u.call(R"({"cmd":"install_update"})").error(), "poisoned lock: another task failed inside");
    EXPECT_TRUE(u.platform.installed.empty());
}

// The installer's error becomes the command's error. The update is discarded rather than kept for
// a retry, and the shell does not quit.
TEST(UpdateTask, AFailedInstallIsRejectedWithItsReasonAndDiscardsTheUpdate) {
    Updating u;
    EXPECT_EQ(u.call(R"({"cmd":"install_update"})").error(), "no update is ready");
    u.offer("0.3.0", u.f.prehashed);
    u.attempt();
    u.platform.install_error = "the new version did not start: it exited with status 127";
    EXPECT_EQ(u.call(R"({"cmd":"install_update"})").error(), *u.platform.install_error);
    EXPECT_EQ(u.call(R"({"cmd":"install_update"})").error(), "no update is ready");
    EXPECT_EQ(u.call(R"({"cmd":"pending_update"})").value(), Json(nullptr));
    EXPECT_EQ(u.platform.installed.size(), 1u);
    EXPECT_EQ(u.platform.quits, 0);
}

// A Shell built without UpdateSettings never queues a check, and its task stays idle.
TEST(UpdateTask, NoEndpointMeansNoCheck) {
    FakePlatform platform;
    Shell shell(platform, embedded_assets());
    shell.run();
    EXPECT_TRUE(platform.background.empty());
    EXPECT_EQ(shell.update_task().state(), UpdateTask::State::idle);
}

}  // namespace
}  // namespace fenmor
