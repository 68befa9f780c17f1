// The user's own words reach PocketSphinx: names the English model has never seen, spoken by a
// synthetic voice, are recognised once they are in the dictionary, and no longer once they
// are gone again, on the live path and from the file, without a new backend.
#include "linux/FlitePronouncer.h"
#include "linux/PocketSphinxBackend.h"
#include "linux/SpeechAudioReader.h"
#include "stt/MultiLocaleRecognizer.h"

#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <span>

namespace vesk {
namespace {

TEST(FlitePronouncer, PronouncesEnglishWordsInTheModelsPhones) {
    const FlitePronouncer pronouncer;
    const std::pair<QString, QString> cases[] = {
        {"dashwood", "D AE SH W UH D"}, // from the lexicon, stress and reduced vowels mapped
        {"hello", "HH AH L OW"},
        {"zorblat", "Z AO R B L AE T"}, // letter-to-sound rules
        {"o'neill", "AA N IY L"},
        {"café", ""}, // letters outside the English alphabet
        {"r2d2", ""},
        {"", ""},
    };
    for (const auto& [word, phones] : cases)
        EXPECT_EQ(pronouncer.pronounce(word), phones) << word.toStdString();
}

// One backend for the program, so that the model loads once.
PocketSphinxBackend& backend() {
    static auto* shared = new PocketSphinxBackend();
    return *shared;
}

// `text` spoken by flite's rms voice into a 16 kHz WAV file in `folder`.
QString spoken(const QTemporaryDir& folder, const QString& text) {
    const QString path = folder.filePath(QString::number(qHash(text)) + ".wav");
    const QString voice = folder.filePath("voice.wav");
    if (QProcess::execute("flite", {"-voice", "rms", "-t", text, "-o", voice}) != 0 ||
        QProcess::execute("sox", {voice, "-r", "16000", path}) != 0)
        return {};
    return path;
}

// The text recognised for `path` with `context`, live (fed as the recorder would) or from the
// file.
QString recognised(const QString& path, const QStringList& context, bool live) {
    MultiLocaleRecognizer recognizer(backend());
    if (live) {
        const AudioTap tap = recognizer.startLive({QString("en-US")}, context, false);
        EXPECT_TRUE(tap);
        if (!tap)
            return {};
        const std::vector<std::int16_t> samples = SpeechAudioReader::readMono16k(path).samples;
        for (size_t at = 0; at < samples.size(); at += 1600)
            tap(std::span(samples).subspan(at, std::min<size_t>(1600, samples.size() - at)),
                AudioFormat{16000, 1});
    }
    std::optional<MultiLocaleRecognizer::Outcome> outcome;
    QEventLoop loop;
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    recognizer.transcribe(path, {QString("en-US")}, context, false,
                          [&](const MultiLocaleRecognizer::Outcome& o) {
                              outcome = o;
                              loop.quit();
                          });
    if (!outcome)
        loop.exec();
    EXPECT_TRUE(outcome && std::holds_alternative<QString>(*outcome));
    if (live) {
        EXPECT_EQ(recognizer.lastWay(), "live");
    }
    return outcome && std::holds_alternative<QString>(*outcome) ? std::get<QString>(*outcome)
                                                                : QString();
}

TEST(PocketSphinxUserWords, NamesInTheDictionaryAreRecognisedAndForgottenWhenTheyGo) {
    QTemporaryDir folder;
    struct Case {
        QString sentence;
        QStringList entries; // the dictionary's spoken forms
        QStringList names;   // what must be heard with them, and not without
    };
    const Case cases[] = {
        {"Please forward the invoice to Zorblat Quenby tomorrow.",
         {"Zorblat Quenby", "Kestrowe"},
         {"zorblat", "quenby"}},
        {"I had lunch with Marnie Tobrook and Vashti Elgrove.",
         {"Marnie Tobrook", "Vashti Elgrove"},
         {"tobrook", "vashti", "elgrove"}},
    };
    for (const Case& c : cases) {
        const QString path = spoken(folder, c.sentence);
        ASSERT_FALSE(path.isEmpty()) << "flite and sox make the speech";
        for (const bool live : {true, false}) {
            const QString with = recognised(path, c.entries, live);
            const QString without = recognised(path, {}, live);
            for (const QString& name : c.names) {
                EXPECT_TRUE(with.contains(name))
                    << name.toStdString() << (live ? " live: " : " file: ") << with.toStdString();
                EXPECT_FALSE(without.contains(name))
                    << name.toStdString() << (live ? " live: " : " file: ")
                    << without.toStdString();
            }
        }
    }
}

} // namespace
} // namespace vesk
