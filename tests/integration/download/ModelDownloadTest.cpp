// The model download against a hub on the loopback interface that answers like the real one
// (redirect carrying the file's size and checksum, storage serving range requests) and, case by
// case, misbehaves: cut transfers, ignored ranges, wrong sizes and checksums, missing files.
#include "whisper/ModelDownload.h"
#include "fakes/LoopbackHub.h"
#include "support/TestEnvironment.h"
#include "whisper/ModelFolderLock.h"
#include "whisper/ModelLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>

namespace fs = std::filesystem;
using vesk::LoopbackHub;
using vesk::whisper::DownloadRequest;
using vesk::whisper::Error;

namespace {

const std::string kModel = "ggml-tiny";

// The generator's sequence is fixed by the C++ standard, so a seed gives the same bytes on every
// run. Unlike one repeated byte, such content shows up a piece that was written twice or in the
// wrong place.
std::string randomBytes(std::size_t size, unsigned seed) {
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(generator() & 0xFF);
    return bytes;
}

// A missing file reads as an empty string, so comparing it with the expected bytes fails without
// an exception.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The app's test of an installed model: a ".json" among the folder's entries.
bool countsAsInstalled(const fs::path& folder) {
    // With the error code a missing folder gives an empty range instead of throwing, and so counts
    // as not installed.
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        if (entry.path().extension() == ".json")
            return true;
    }
    return false;
}

// Leaves out the HEAD requests, which carry no file bytes. An empty string in the result is a GET
// without a range, that is, a fetch from the first byte.
std::vector<std::string> rangesOfFileRequests(const LoopbackHub& hub) {
    std::vector<std::string> ranges;
    for (const auto& request : hub.requests()) {
        if (request.method == "GET")
            ranges.push_back(request.range);
    }
    return ranges;
}

// Gives each test its own models folder, a hub that serves 300,000 known bytes as ggml-tiny.bin,
// and a record of the progress reports. Tests take a request from request(), change what they need
// and pass it to downloadModel; those that run several downloads clear the folder, the hub's
// requests or the progress in between.
class ModelDownload : public ::testing::Test {
  protected:
    void SetUp() override {
        // Named after the running test, so tests cannot see each other's installs. The folder is
        // not created here, which lets a test check that a refused download did not create it
        // either.
        base_ = fs::path(testenv::root().toStdString()) /
                ::testing::UnitTest::GetInstance()->current_test_info()->name();
        hub_.addFile(kModel + ".bin", {bytes_});
    }

    DownloadRequest request(const std::string& model = kModel) {
        DownloadRequest request;
        request.model = model;
        request.base = base_;
        request.endpoint = hub_.endpoint();
        // Retries follow at once, so the tests with cut transfers do not spend time waiting.
        request.retryDelay = std::chrono::milliseconds(0);
        // The callback holds `this`, so a request must not be used after its fixture is gone.
        // Reports add up over several downloads until a test clears them.
        request.progress = [this](double fraction) { progress_.push_back(fraction); };
        return request;
    }

    fs::path folder() const { return vesk::whisper::modelFolder(base_, kModel); }

    // Equal neighbours pass as sorted, so a report may repeat but not fall. The last one must be
    // exactly 1.0.
    void expectProgressNeverBackwards() {
        ASSERT_FALSE(progress_.empty());
        EXPECT_TRUE(std::is_sorted(progress_.begin(), progress_.end()));
        EXPECT_GE(progress_.front(), 0.0);
        EXPECT_EQ(progress_.back(), 1.0);
    }

    fs::path base_;
    const std::string bytes_ = randomBytes(300'000, 7);
    LoopbackHub hub_;
    std::vector<double> progress_;
};

TEST_F(ModelDownload, InstallsTheCheckedFileAndThenItsManifest) {
    auto result = vesk::whisper::downloadModel(request());
    ASSERT_TRUE(result) << result.error().message;
    EXPECT_EQ(result.value(), folder());
    EXPECT_EQ(readFile(folder() / "ggml-tiny.bin"), bytes_);
    // The bytes are collected under the .part name, which must be gone once the file has its final
    // name.
    EXPECT_FALSE(fs::exists(folder() / "ggml-tiny.bin.part"));
    EXPECT_TRUE(countsAsInstalled(folder()));
    expectProgressNeverBackwards();

    const std::string manifest = readFile(folder() / "model.json");
    for (const std::string& field :
         {std::string("\"name\": \"ggml-tiny\""),
          std::string("\"repository\": \"ggerganov/whisper.cpp\""),
          std::string("\"commit\": \"5359861c739e955e79d9a303bcbc70fb988958b1\""),
          std::string("\"size\": 300000"), "\"sha256\": \"" + LoopbackHub::sha256(bytes_) + "\"",
          std::string("\"date\": \"20")})
        EXPECT_NE(manifest.find(field), std::string::npos) << field << "\n" << manifest;

    // The hub was asked for the file's facts, then the storage for the bytes.
    const auto requests = hub_.requests();
    // Exactly two: a retry or a second look at the facts would show up as a third.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "HEAD");
    EXPECT_EQ(requests[0].path, "/ggerganov/whisper.cpp/resolve/main/ggml-tiny.bin");
    EXPECT_EQ(requests[1].method, "GET");
    EXPECT_EQ(requests[1].path, "/cdn/ggml-tiny.bin");

    // Installed: a second download asks nothing.
    hub_.clearRequests();
    EXPECT_TRUE(vesk::whisper::downloadModel(request()));
    // With the hub's list cleared, success without a request means that the files on disk were
    // enough.
    EXPECT_TRUE(hub_.requests().empty());
}

TEST_F(ModelDownload, RidesOutTroubledTransfers) {
    struct Case {
        const char* name;
        LoopbackHub::Behaviour behaviour;
        std::vector<std::string> expectedRanges;
    };
    // The two numbers in a behaviour are how often the hub cuts the transfer and after how many
    // bytes. Three cuts at 50,000 leave 150,000 bytes on disk, so the fourth request asks for the
    // rest from there. Where ranges are ignored the second answer begins at byte 0 again, so the
    // bytes already held must not be put in front of it.
    const Case cases[] = {
        {"cut once: resumed with a range request",
         {true, "", 1, 100'000, false},
         {"", "bytes=100000-"}},
        {"cut three times",
         {true, "", 3, 50'000, false},
         {"", "bytes=50000-", "bytes=100000-", "bytes=150000-"}},
        {"ranges ignored: starts over", {true, "", 1, 100'000, true}, {"", "bytes=100000-"}},
        {"no redirect: Content-Length and ETag instead",
         {false, "", 1, 100'000, false},
         {"", "bytes=100000-"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the model installed by the previous case would be found, and no transfer
        // would take place.
        fs::remove_all(base_);
        hub_.clearRequests();
        hub_.setBehaviour(c.behaviour);
        progress_.clear();
        auto result = vesk::whisper::downloadModel(request());
        ASSERT_TRUE(result) << result.error().message;
        EXPECT_EQ(readFile(folder() / "ggml-tiny.bin"), bytes_);
        EXPECT_EQ(rangesOfFileRequests(hub_), c.expectedRanges);
        // This holds for the restarted transfer too: progress may not drop although the bytes are
        // counted from the beginning again.
        expectProgressNeverBackwards();
    }
}

TEST_F(ModelDownload, AnInterruptedDownloadKeepsItsBytesAndTheNextOneResumes) {
    // Two cuts against two attempts: both are used up, and the 60,000 bytes from each stay in the
    // .part file, which makes the 120,000 checked below.
    hub_.setBehaviour({true, "", 2, 60'000, false});
    DownloadRequest first = request();
    first.attempts = 2;
    auto failed = vesk::whisper::downloadModel(first);
    ASSERT_FALSE(failed);
    EXPECT_NE(failed.error().message.find("interrupted"), std::string::npos)
        << failed.error().message;
    EXPECT_FALSE(countsAsInstalled(folder()));
    EXPECT_EQ(fs::file_size(folder() / "ggml-tiny.bin.part"), 120'000u);

    hub_.clearRequests();
    progress_.clear();
    auto resumed = vesk::whisper::downloadModel(request());
    ASSERT_TRUE(resumed) << resumed.error().message;
    EXPECT_EQ(readFile(folder() / "ggml-tiny.bin"), bytes_);
    // One request is enough now, because the hub has already made both of its cuts.
    EXPECT_EQ(rangesOfFileRequests(hub_), std::vector<std::string>{"bytes=120000-"});
    expectProgressNeverBackwards();
    // 120,000 of 300,000 bytes are already there, so the first report is 0.4 and not 0.
    EXPECT_DOUBLE_EQ(progress_.front(), 0.4);
}

TEST_F(ModelDownload, RefusesAFileThatIsNotTheAnnouncedOne) {
    struct Case {
        const char* name;
        std::optional<std::string> linkedSize;
        std::optional<std::string> linkedEtag;
        const char* expected;
    };
    // In quotes, the form an ETag header has.
    const std::string otherSha = "\"" + LoopbackHub::sha256("something else") + "\"";
    const Case cases[] = {
        {"wrong checksum", std::nullopt, otherSha, "checksum mismatch"},
        {"announced larger", "300010", std::nullopt, "size mismatch"},
        {"announced smaller", "299990", std::nullopt, "size mismatch"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(base_);
        // Adds the file again with a false size or checksum; a nullopt leaves that fact alone. The
        // real size is 300,000, so the announced sizes are ten bytes off in either direction.
        hub_.addFile(kModel + ".bin", {bytes_, c.linkedSize, c.linkedEtag});
        auto result = vesk::whisper::downloadModel(request());
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().kind, Error::Kind::Corrupt);
        EXPECT_NE(result.error().message.find(c.expected), std::string::npos)
            << result.error().message;
        // Unlike an interrupted download, a file that fails its check is not kept for resuming,
        // since the next attempt would build on wrong bytes.
        EXPECT_FALSE(fs::exists(folder() / "ggml-tiny.bin.part"));
        EXPECT_FALSE(fs::exists(folder() / "ggml-tiny.bin"));
        EXPECT_FALSE(countsAsInstalled(folder()));
    }
}

TEST_F(ModelDownload, FailsClearlyBeforeWritingAnything) {
    struct Case {
        const char* name;
        std::string model;
        LoopbackHub::Behaviour behaviour;
        std::optional<std::string> linkedSize;
        const char* expected;
    };
    // Each case must fail on the hub's first answer: its status, the address it redirects to or
    // the size it announces.
    const Case cases[] = {
        {"missing file", "ggml-nonexistent", {}, std::nullopt, "HTTP 404"},
        {"redirect to plain http off the machine",
         kModel,
         {true, "http://example.com/cdn/ggml-tiny.bin", 0, 0, false},
         std::nullopt,
         "redirect refused"},
        {"not enough disk space", kModel, {}, "999999999999999999", "not enough free disk space"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(base_);
        hub_.clearRequests();
        hub_.setBehaviour(c.behaviour);
        hub_.addFile(kModel + ".bin", {bytes_, c.linkedSize});
        auto result = vesk::whisper::downloadModel(request(c.model));
        ASSERT_FALSE(result);
        EXPECT_NE(result.error().message.find(c.expected), std::string::npos)
            << result.error().message;
        EXPECT_TRUE(rangesOfFileRequests(hub_).empty()); // not one byte was fetched
        // Taken from the case's model, because folder() knows only ggml-tiny and would miss traces
        // of the other name.
        const fs::path modelFolder = vesk::whisper::modelFolder(base_, c.model);
        EXPECT_FALSE(countsAsInstalled(modelFolder));
        EXPECT_FALSE(fs::exists(modelFolder / (c.model + ".bin.part")));
    }
}

TEST_F(ModelDownload, AnHttpsDownloadNeverContinuesOverPlainHttp) {
    // A second hub that speaks TLS; the fixture's plain one serves as the forbidden redirect
    // target.
    LoopbackHub secure(/*tls=*/true);
    secure.addFile(kModel + ".bin", {bytes_});
    DownloadRequest overTls = request();
    overTls.endpoint = secure.endpoint();

    // The hub's certificate is checked: unknown to the system, refused.
    auto untrusted = vesk::whisper::downloadModel(overTls);
    ASSERT_FALSE(untrusted);
    EXPECT_NE(untrusted.error().message.find("certificate"), std::string::npos)
        << untrusted.error().message;

    // With the hub's own certificate named as an authority the same request succeeds, so the
    // refusal above was about trust and nothing else.
    overTls.certificateAuthorities = secure.certificateFile();
    auto result = vesk::whisper::downloadModel(overTls);
    ASSERT_TRUE(result) << result.error().message;
    // Otherwise the installed copy would satisfy the next call, and the redirect would never be
    // met.
    fs::remove_all(base_);

    // Its redirect to the bytes on a plain-http address, even on this machine, is not followed.
    secure.setBehaviour({true, hub_.endpoint() + "/cdn/ggml-tiny.bin", 0, 0, false});
    result = vesk::whisper::downloadModel(overTls);
    ASSERT_FALSE(result);
    EXPECT_NE(result.error().message.find("over plain http"), std::string::npos)
        << result.error().message;
    // The plain hub does serve this file, so an empty list shows that the redirect was refused,
    // not that its target failed.
    EXPECT_TRUE(hub_.requests().empty());
    EXPECT_FALSE(countsAsInstalled(folder()));
}

TEST_F(ModelDownload, RefusesNamesThatAreNotModelNamesBeforeAnyRequest) {
    // Covers an empty name, leading dots, path separators, white space, a line break and the
    // characters of a URL query.
    for (const std::string name : {"", ".hidden", "..", "../../escape", "a/b", "with space",
                                   "line\nbreak", "ggml-base.bin?x=1"}) {
        auto result = vesk::whisper::downloadModel(request(name));
        ASSERT_FALSE(result) << name;
        EXPECT_EQ(result.error().kind, Error::Kind::BadArgument);
    }
    EXPECT_TRUE(hub_.requests().empty());
    // The name is checked before any folder is made, so not even the base exists.
    EXPECT_FALSE(fs::exists(base_));
}

TEST_F(ModelDownload, ASecondDownloadOfTheSameModelIsKeptOut) {
    // The lock is taken on the model's folder, so the folder has to exist first.
    fs::create_directories(folder());
    {
        // The lock lasts as long as `held`; the block's end releases it, which lets the last
        // download succeed.
        auto held = vesk::whisper::ModelFolderLock::acquire(folder());
        ASSERT_TRUE(held);
        auto result = vesk::whisper::downloadModel(request());
        ASSERT_FALSE(result);
        EXPECT_NE(result.error().message.find("already running"), std::string::npos);
        EXPECT_TRUE(hub_.requests().empty());
    }
    EXPECT_TRUE(vesk::whisper::downloadModel(request()));
}

TEST_F(ModelDownload, FinishesAnInstallThatStoppedBeforeItsManifest) {
    // The weights were renamed into place, the manifest never written: the file is checked
    // against the hub and kept instead of fetched again. A manifest left without its weights
    // stops counting at once.
    fs::create_directories(folder());
    // The temporary stream closes at the end of the statement, so the bytes are on disk before the
    // download looks at them.
    std::ofstream(folder() / "ggml-tiny.bin", std::ios::binary) << bytes_;
    auto result = vesk::whisper::downloadModel(request());
    ASSERT_TRUE(result) << result.error().message;
    EXPECT_TRUE(rangesOfFileRequests(hub_).empty());
    EXPECT_TRUE(countsAsInstalled(folder()));

    // model.json stays behind, so the folder still looks installed to a test that only seeks a
    // .json file.
    fs::remove(folder() / "ggml-tiny.bin");
    hub_.clearRequests();
    ASSERT_TRUE(vesk::whisper::downloadModel(request()));
    // A single request without a range: with no partial file left, everything is fetched from the
    // start.
    EXPECT_EQ(rangesOfFileRequests(hub_), std::vector<std::string>{""});
    EXPECT_EQ(readFile(folder() / "ggml-tiny.bin"), bytes_);
}

} // namespace
