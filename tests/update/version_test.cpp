/*
 * Checks the version comparison, the download URLs and the update checker without a network. The
 * checker gets a fake fetch that only records each URL and its completion callback; a test then
 * plays the server by calling that callback with a response, or with nullopt for a failed request.
 * This lets a test decide what happens before, during and after an answer.
 */
#include "update/version.h"

#include <gtest/gtest.h>

#include <memory>

namespace tarnwick {
namespace {

// The rows hold only while the running version ranks as 1.0.1. Short forms such as 1.1 count, a
// +build suffix changes nothing, and a pre-release, a fourth number or a number too large for 64
// bits is never newer.
TEST(IsNewer, AgainstTheRunningVersion) {
    const struct {
        const char* published;
        bool newer;
    } cases[] = {
        {"1.0.1", false}, {"1.0.1+5", false}, {"1.0.2", true},   {"1.1", true},     {"2", true},
        {"1.0.0", false}, {"0.9.9", false},   {"1.0.2-beta", false}, {"1.0.1.9", false}, {"1.0.10", true},
        {"", false},      {"banana", false},  {"1.0.2+7", true}, {"99999999999999999999.0.0", false},
    };
    for (const auto& c : cases) EXPECT_EQ(isNewer(c.published), c.newer) << c.published;
    EXPECT_TRUE(isNewer("1.0.1", "1.0.0+9"));
}

TEST(UpdateUrls, PlainConcatenation) {
    // The base address brings its own trailing slash.
    EXPECT_EQ(versionFileUrl("https://dl.example/downloads/", "tarnwick"),
              "https://dl.example/downloads/tarnwick.version");
    EXPECT_EQ(installerUrl("https://dl.example/downloads/", "tarnwick", "-setup.exe"),
              "https://dl.example/downloads/tarnwick-setup.exe");
}

// The same index in both vectors belongs to one request. The function from fetch() holds `this`,
// so the server must stay in place while a checker may still call it.
struct FakeServer {
    std::vector<std::string> requests;
    std::vector<std::function<void(std::optional<UpdateChecker::Response>)>> pending;
    UpdateChecker::Fetch fetch() {
        return [this](const std::string& url, auto done) {
            requests.push_back(url);
            pending.push_back(std::move(done));
        };
    }
};

TEST(UpdateChecker, OneRequestPerProductAndProcess) {
    FakeServer server;
    UpdateChecker checker(server.fetch(), "https://dl.example/downloads/", "-setup.exe");
    std::vector<UpdateChecker::Result> seen;
    const auto record = [&](const UpdateChecker::Result& r) { seen.push_back(r); };
    checker.checkForUpdate("tarnwick", record);
    // Joins the request under way: no second fetch, yet both callbacks get the answer.
    checker.checkForUpdate("tarnwick", record);  // a rebuild while pending
    EXPECT_EQ(server.requests, std::vector<std::string>{"https://dl.example/downloads/tarnwick.version"});
    EXPECT_TRUE(seen.empty());
    // The white space around the version is not part of the result.
    server.pending[0](UpdateChecker::Response{200, " 1.0.2\r\n"});
    // Answered from the kept result, which makes three callbacks for one request.
    checker.checkForUpdate("tarnwick", record);  // a rebuild afterwards
    EXPECT_EQ(server.requests.size(), 1u);
    EXPECT_EQ(seen, (std::vector<UpdateChecker::Result>{"1.0.2", "1.0.2", "1.0.2"}));
}

TEST(UpdateChecker, AnswersThatShowNothing) {
    // The 404 and 301 bodies name a newer version, so only the status can rule them out.
    const struct {
        const char* name;
        std::optional<UpdateChecker::Response> response;
    } cases[] = {
        {"not found", UpdateChecker::Response{404, "1.0.2"}},
        {"redirect", UpdateChecker::Response{301, "1.0.2"}},
        {"same version", UpdateChecker::Response{200, "1.0.1+5\n"}},
        {"time-out or network failure", std::nullopt},
    };
    for (const auto& c : cases) {
        FakeServer server;
        UpdateChecker checker(server.fetch(), "https://dl.example/downloads/", "-setup.exe");
        // The outer optional tells whether the callback ran, the inner one whether it offered a
        // version.
        std::optional<UpdateChecker::Result> seen;
        checker.checkForUpdate("tarnwick", [&](const UpdateChecker::Result& r) { seen = r; });
        server.pending.at(0)(c.response);
        ASSERT_TRUE(seen.has_value()) << c.name;
        EXPECT_FALSE(seen->has_value()) << c.name;
    }
}

TEST(UpdateChecker, AnAnswerAfterTheCheckerIsGoneIsDropped) {
    FakeServer server;
    bool called = false;
    auto checker = std::make_unique<UpdateChecker>(server.fetch(), "https://dl.example/downloads/", "-setup.exe");
    checker->checkForUpdate("tarnwick", [&](const UpdateChecker::Result&) { called = true; });
    // The callback held by the server outlives the checker; calling it now must reach nobody,
    // although 2.0.0 would be newer.
    checker.reset();
    server.pending.at(0)(UpdateChecker::Response{200, "2.0.0"});
    EXPECT_FALSE(called);
}

TEST(UpdateChecker, NoInstallerMeansNoRequest) {
    FakeServer server;
    UpdateChecker checker(server.fetch(), "https://dl.example/downloads/", std::nullopt);
    bool called = false;
    checker.checkForUpdate("tarnwick", [&](const UpdateChecker::Result& r) {
        called = true;
        EXPECT_FALSE(r);
    });
    // No answer was played, so the callback must have run inside checkForUpdate itself.
    EXPECT_TRUE(called);
    EXPECT_TRUE(server.requests.empty());
}

}  // namespace
}  // namespace tarnwick
