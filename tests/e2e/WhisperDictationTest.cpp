// Whisper dictations through the real vesk on the test desktop, with the real model
// (scripts/test-model) installed in the fresh profile and the language detected: English and
// Spanish speech in the FIFO microphone is written as spoken, and the tap-then-hold write puts
// English speech into Spanish and Spanish speech into English (Apertium). Needs
// scripts/test-session; fails without it.
#include "RealModel.h"
#include "VeskDesktop.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

namespace e2e {
namespace {

const QString kSpanish = QStringLiteral("Buenos días, quisiera reservar una mesa para esta noche.");

class WhisperDictationTest : public VeskTest {
  protected:
    void SetUp() override {
        VeskTest::SetUp();
        if (HasFatalFailure())
            return;
        QString problem;
        const QString weights = vesk::realmodel::weightsFile(&problem);
        ASSERT_FALSE(weights.isEmpty()) << problem.toStdString();
        // Spoken language detected (the write gesture's detect mode), English and Spanish pair.
        ASSERT_TRUE(writeFreshProfile(
            "localeID=mixed\nvesk.usualSpeech=detect\nengine=whisper\nwhisperModel=ggml-base"));
        vesk::realmodel::installInto(qEnvironmentVariable("XDG_DATA_HOME"), weights);
    }

    std::vector<std::int16_t> spanishSpeech() {
        const QString wav = folder.filePath("spanish.wav");
        if (!vesk::realmodel::speak(kSpanish, "es", wav))
            return {};
        const QString raw = folder.filePath("spanish.raw");
        if (QProcess::execute(
                "sox", {wav, "-e", "signed-integer", "-t", "raw", raw, "pad", "0", "0.4"}) != 0)
            return {};
        QFile file(raw);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QByteArray bytes = file.readAll();
        std::vector<std::int16_t> out(static_cast<std::size_t>(bytes.size()) / 2);
        std::memcpy(out.data(), bytes.constData(), out.size() * 2);
        return out;
    }

    // A quick tap of Right Alt, then the hold while the samples are spoken.
    void tapThenHoldAndSpeak() {
        keyboard.key(kRightAlt, true);
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        keyboard.key(kRightAlt, false);
        std::this_thread::sleep_for(std::chrono::milliseconds(80));
        holdAndSpeak();
    }

    QString writeLine(int nth) {
        const QStringList lines = vesk.waitForMatches(
            QRegularExpression("dictation \\(write [a-z]+\\): [^\\n]*"), nth, 60);
        return lines.size() >= nth ? lines.at(nth - 1) : QString();
    }
};

TEST_F(WhisperDictationTest, EnglishAndSpanishAreWrittenAsSpoken) {
    EntryWindow entry(folder.path(), "entry");
    keyboard.focus(entry.xid());
    startVesk();
    holdAndSpeak();
    const QString english = dictationLine(1);
    ASSERT_FALSE(english.isEmpty()) << vesk.output().toStdString();
    EXPECT_TRUE(english.contains("characters inserted")) << english.toStdString();
    ASSERT_EQ(history().size(), 1) << english.toStdString();
    EXPECT_LE(vesk::realmodel::wordErrors(kSentence, history().front()), 1)
        << history().front().toStdString();

    samples = spanishSpeech();
    ASSERT_GT(samples.size(), 16000u);
    holdAndSpeak();
    const QString spanish = dictationLine(2);
    ASSERT_FALSE(spanish.isEmpty()) << vesk.output().toStdString();
    ASSERT_EQ(history().size(), 2) << spanish.toStdString();
    EXPECT_LE(vesk::realmodel::wordErrors(kSpanish, history().front()), 2)
        << history().front().toStdString();
    EXPECT_TRUE(entry.text().contains(history().front())) << entry.text().toStdString();
}

TEST_F(WhisperDictationTest, TheWriteGesturePutsEachLanguageIntoTheOther) {
    EntryWindow entry(folder.path(), "entry");
    keyboard.focus(entry.xid());
    startVesk();
    tapThenHoldAndSpeak();
    const QString toSpanish = writeLine(1);
    ASSERT_FALSE(toSpanish.isEmpty()) << vesk.output().toStdString();
    EXPECT_TRUE(toSpanish.contains("dictation (write es)")) << toSpanish.toStdString();
    ASSERT_EQ(history().size(), 1);
    EXPECT_TRUE(history().front().contains("informe", Qt::CaseInsensitive))
        << history().front().toStdString();

    samples = spanishSpeech();
    ASSERT_GT(samples.size(), 16000u);
    tapThenHoldAndSpeak();
    const QString toEnglish = writeLine(2);
    ASSERT_FALSE(toEnglish.isEmpty()) << vesk.output().toStdString();
    EXPECT_TRUE(toEnglish.contains("dictation (write en)")) << toEnglish.toStdString();
    ASSERT_EQ(history().size(), 2);
    EXPECT_TRUE(history().front().contains("table", Qt::CaseInsensitive))
        << history().front().toStdString();
}

} // namespace
} // namespace e2e
