// Text language guesses from CLD2, turned into probabilities.
//
// CLD2 reports for its top three languages the share of the text's letters (percent), a score
// relative to normal text of that language, and whether the whole answer is reliable. None of
// these is a probability: a mixed sentence such as "The meeting es a las cinco de la tarde" comes
// back as 97 % English, reliable. The mapping below makes the 0.65 acceptance line mean what it
// should: short texts, texts with little real language in them and texts that switch language
// half way fall below it.
//
//   p = percent/100 × (reliable ? 1 : 0.5) × min(1, letters/20) × clamp((score − 200)/400, 0, 1)
//
// and, for the top language, × (1 − share of the text in a half that confidently reads as
// another language). The halves are the text cut at the space nearest its middle; a half counts
// when it has at least 12 letters and CLD2's best-effort guess for it has a score of 500 or more.
// On a set of 48 dictation-like sentences (33 in one of the six offered languages, 8 mixing two,
// 7 of names, numbers, fillers and a URL) this gave 28 right answers, 5 nothing and no wrong
// answer for the single-language ones, nothing for 5 of the 8 mixed ones, and nothing for all
// of the others.
#include "linux/Cld2LanguageDetector.h"

#include <algorithm>
#include <cstdio> // compact_lang_det.h uses stdio types without including it

#include <cld2/public/compact_lang_det.h>
#include <cld2/public/encodings.h>

namespace vesk {

namespace {

// Dictations are a few sentences; anything longer is judged by its beginning.
constexpr qsizetype kMaximumTextLength = 16 * 1024;
constexpr int kMinimumHalfBytes = 12;
constexpr double kConfidentHalfScore = 500;

// CLD2 leaves its outputs untouched on some early returns, so every field starts empty.
struct Detection {
    CLD2::Language language[3] = {CLD2::UNKNOWN_LANGUAGE, CLD2::UNKNOWN_LANGUAGE,
                                  CLD2::UNKNOWN_LANGUAGE};
    int percent[3] = {0, 0, 0};
    double score[3] = {0, 0, 0};
    int textBytes = 0;
    bool reliable = false;
};

Detection run(const char* data, int size, int flags) {
    Detection d;
    CLD2::CLDHints hints{nullptr, nullptr, CLD2::UNKNOWN_ENCODING, CLD2::UNKNOWN_LANGUAGE};
    int validPrefix = 0;
    CLD2::ExtDetectLanguageSummaryCheckUTF8(data, size, /*is_plain_text=*/true, &hints, flags,
                                            d.language, d.percent, d.score, nullptr, &d.textBytes,
                                            &d.reliable, &validPrefix);
    return d;
}

double probability(const Detection& d, int index) {
    const double share = d.percent[index] / 100.0;
    const double reliability = d.reliable ? 1.0 : 0.5;
    const double length = std::min(1.0, d.textBytes / 20.0);
    const double typicality = std::clamp((d.score[index] - 200.0) / 400.0, 0.0, 1.0);
    return share * reliability * length * typicality;
}

// The share of the text (0..1) lying in a half that reads confidently as another language.
double disagreement(const QByteArray& utf8, CLD2::Language language) {
    const qsizetype middle = utf8.size() / 2;
    qsizetype cut = -1;
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        if (utf8[i] == ' ' && (cut < 0 || std::abs(i - middle) < std::abs(cut - middle)))
            cut = i;
    }
    if (cut < 0)
        return 0;
    const Detection halves[2] = {
        run(utf8.constData(), int(cut), CLD2::kCLDFlagBestEffort),
        run(utf8.constData() + cut + 1, int(utf8.size() - cut - 1), CLD2::kCLDFlagBestEffort),
    };
    int total = 0;
    int against = 0;
    for (const Detection& half : halves) {
        total += half.textBytes;
        if (half.textBytes >= kMinimumHalfBytes && half.language[0] != CLD2::UNKNOWN_LANGUAGE &&
            half.language[0] != language && half.score[0] >= kConfidentHalfScore)
            against += half.textBytes;
    }
    return total > 0 ? double(against) / total : 0;
}

} // namespace

std::vector<LanguageHypothesis> Cld2LanguageDetector::hypotheses(const QString& text,
                                                                 int maximum) const {
    const QByteArray utf8 = text.left(kMaximumTextLength).toUtf8();
    const Detection d = run(utf8.constData(), int(utf8.size()), 0);

    std::vector<LanguageHypothesis> result;
    for (int i = 0; i < 3; ++i) {
        if (d.language[i] == CLD2::UNKNOWN_LANGUAGE || d.percent[i] <= 0)
            continue;
        double p = probability(d, i);
        if (i == 0 && p > 0)
            p *= 1.0 - disagreement(utf8, d.language[0]);
        if (p > 0)
            result.push_back({QString::fromLatin1(CLD2::LanguageCode(d.language[i])), p});
    }
    std::stable_sort(result.begin(), result.end(),
                     [](const LanguageHypothesis& a, const LanguageHypothesis& b) {
                         return a.probability > b.probability;
                     });
    if (maximum >= 0 && result.size() > std::size_t(maximum))
        result.resize(std::size_t(maximum));
    return result;
}

} // namespace vesk
