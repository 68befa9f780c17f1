/*
 * Checks the two gates an update feed passes before its contents count: a minisign signature over
 * its exact bytes, then a parser that refuses the whole feed for one bad release. The signature
 * tests start from fixture files that verify and damage one thing at a time, so a refusal can be
 * put down to that change. The feed tests build their JSON in place and also cover how versions
 * are ordered and the newest one is picked.
 */
#include "fakes/ReleaseServer.h"
#include "update/FeedSignature.h"
#include "update/ReleaseFeed.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

using namespace vesk::update;
using vesk::ReleaseServer;

// A missing file fails the test but still returns, with an empty string, so the caller carries on
// and may report further failures.
std::string fixture(const char* name) {
    QFile file(QStringLiteral(VESK_FIXTURES_DIR "/update/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll().toStdString();
}

PublicKey key(ReleaseServer::Key which) {
    auto parsed = PublicKey::parse(ReleaseServer::publicKey(which));
    EXPECT_TRUE(parsed.ok());
    return parsed.value();
}

TEST(FeedSignature, VerifiesMinisignSignaturesOfBothKinds) {
    const std::string message = fixture("signed.json");
    // One signature file of each kind has to pass with the right key and fail with another key or
    // with a single space added to the message.
    for (const char* signature : {"signed.json.minisig", "signed.json.legacy.minisig"}) {
        SCOPED_TRACE(signature);
        const std::string text = fixture(signature);
        EXPECT_TRUE(verifySignature(key(ReleaseServer::Key::test), message, text).ok());
        EXPECT_FALSE(verifySignature(key(ReleaseServer::Key::other), message, text).ok());
        EXPECT_FALSE(verifySignature(key(ReleaseServer::Key::test), message + " ", text).ok());
    }
}

TEST(FeedSignature, RefusesDamagedSignatureFiles) {
    const std::string message = fixture("signed.json");
    const std::string good = fixture("signed.json.minisig");
    auto line = [&](int index) {
        std::size_t start = 0;
        for (int i = 0; i < index; ++i)
            start = good.find('\n', start) + 1;
        return std::make_pair(start, good.find('\n', start) - start);
    };
    std::string forgedComment = good;
    const auto [commentAt, commentLength] = line(2);
    // The signature over the message is untouched here, so only a check of the second signature,
    // the one covering the comment, can refuse this.
    forgedComment.replace(commentAt, commentLength, "trusted comment: something else");
    std::string flippedSignature = good;
    const auto [signatureAt, signatureLength] = line(1);
    // A minisign signature is 74 bytes, which base64 writes as 99 characters and one "=". The
    // third character from the end therefore still carries data, and the change is not lost in the
    // padding.
    flippedSignature[signatureAt + signatureLength - 3] ^= 1;
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"two lines", good.substr(0, line(2).first)},
        {"trusted comment changed", forgedComment},
        {"signature bits changed", flippedSignature},
        {"not base64", "untrusted comment: x\n!!!\ntrusted comment: y\n!!!\n"},
    };
    for (const auto& [name, text] : cases)
        EXPECT_FALSE(verifySignature(key(ReleaseServer::Key::test), message, text).ok()) << name;
}

TEST(FeedSignature, PublicKeysAreMinisignKeysOnly) {
    // A newline after the key is accepted, as a key read from a text file would have one.
    EXPECT_TRUE(PublicKey::parse(ReleaseServer::publicKey() + "\n").ok());
    for (const char* text : {"", "RWQ=", "not a key", "untrusted comment: minisign public key"})
        EXPECT_FALSE(PublicKey::parse(text).ok()) << text;
}

// 1.10.0 is above 1.9.2 because 10 is greater than 9; compared as text they would come out the
// other way round. Two parts are enough, as in 2.0, but five are refused, and so are empty parts,
// prefixes, suffixes and spaces.
TEST(ReleaseFeed, VersionsCompareNumberByNumber) {
    EXPECT_GT(*parseVersion("1.10.0"), *parseVersion("1.9.2"));
    EXPECT_GT(*parseVersion("2.0"), *parseVersion("1.99.99"));
    EXPECT_EQ(*parseVersion("1.2.0"), *parseVersion("1.2.0"));
    for (const char* bad : {"", "1.2.0-beta", "v1.2", "1..2", "1.2.", " 1.2", "1.2.3.4.5", "x"})
        EXPECT_FALSE(parseVersion(bad)) << bad;
}

TEST(ReleaseFeed, ReadsTheFeedAndIgnoresFieldsItDoesNotKnow) {
    // Upper case on purpose: the parser has to return the checksum in lower case, as checked
    // below.
    const QByteArray sha(64, 'A');
    const auto feed = ReleaseFeed::parse(R"({"channel": "stable", "releases": [
        {"version": "1.2.0", "date": "2026-12-20", "notes": "Faster.", "signedBy": "x",
         "deb": {"url": "https://example.org/vesk_1.2.0_amd64.deb", "size": 123456,
                 "sha256": ")" + sha + R"(", "arch": "amd64"}},
        {"version": "1.10.0", "date": "2027-01-05", "notes": "",
         "deb": {"url": "https://example.org/b.deb", "size": 1, "sha256": ")" +
                                         sha + R"("}}]})");
    ASSERT_TRUE(feed.ok()) << feed.error().message;
    ASSERT_EQ(feed->releases.size(), 2u);
    EXPECT_EQ(feed->releases[0].deb.size, 123456u);
    EXPECT_EQ(feed->releases[0].deb.sha256, QString(64, 'a'));
    EXPECT_EQ(feed->date(), QDate(2027, 1, 5));
    // The newest release wins, not the next one up: from 1.1 the answer skips 1.2.0. A version
    // equal to the newest gets no result, so an up-to-date program is offered nothing.
    EXPECT_EQ(feed->newestAfter(*parseVersion("1.2.0"))->versionText(), "1.10.0");
    EXPECT_EQ(feed->newestAfter(*parseVersion("1.1"))->versionText(), "1.10.0");
    EXPECT_FALSE(feed->newestAfter(*parseVersion("1.10.0")));
}

TEST(ReleaseFeed, RefusesAMalformedFeedWhole) {
    const std::string sha(64, 'a');
    // Puts a complete, valid release ahead of the one under test. A parser that merely skipped bad
    // entries would then succeed with one release, and the test would catch it.
    auto release = [&](const std::string& fields) {
        return R"({"releases": [{"version": "1.0.0", "date": "2026-12-01", "notes": "n", "deb":
            {"url": "https://e.org/a.deb", "size": 5, "sha256": ")" +
               sha + R"("}}, {)" + fields + "}]}";
    };
    // A valid package entry for the cases whose fault lies in another field.
    const std::string deb =
        R"("deb": {"url": "https://e.org/a.deb", "size": 5, "sha256": ")" + sha + R"("})";
    const std::pair<const char*, std::string> cases[] = {
        {"not JSON", "{"},
        {"no releases", R"({"versions": []})"},
        {"releases not a list", R"({"releases": {}})"},
        {"bad version", release(R"("version": "1.x", "date": "2026-12-01", "notes": "", )" + deb)},
        {"bad date", release(R"("version": "1.1", "date": "12/01/2026", "notes": "", )" + deb)},
        {"no notes", release(R"("version": "1.1", "date": "2026-12-01", )" + deb)},
        {"no package", release(R"("version": "1.1", "date": "2026-12-01", "notes": "")")},
        {"size zero", release(R"("version": "1.1", "date": "2026-12-01", "notes": "", "deb":
            {"url": "https://e.org/a.deb", "size": 0, "sha256": ")" +
                              sha + R"("})")},
        {"size fractional", release(R"("version": "1.1", "date": "2026-12-01", "notes": "",
            "deb": {"url": "https://e.org/a.deb", "size": 1.5, "sha256": ")" +
                                    sha + R"("})")},
        {"short checksum", release(R"("version": "1.1", "date": "2026-12-01", "notes": "", "deb":
            {"url": "https://e.org/a.deb", "size": 5, "sha256": "abc"})")},
    };
    for (const auto& [name, json] : cases) {
        const auto feed = ReleaseFeed::parse(QByteArray::fromStdString(json));
        // An assertion, not an expectation, because the next line reads the error and a feed that
        // parsed has none.
        ASSERT_FALSE(feed.ok()) << name;
        EXPECT_NE(feed.error().message.find("malformed feed"), std::string::npos) << name;
    }
}

} // namespace
