// Arbitrary text through the language helpers: dictated text is outside input, and the
// detector cuts it into halves by bytes.
#include "linux/Cld2LanguageDetector.h"
#include "stt/Languages.h"

#include <cstddef>
#include <cstdint>

using namespace vesk;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    namespace Languages = vesk::Languages;
    const vesk::Cld2LanguageDetector detector;
    for (const Languages::Hypothesis& h : detector.hypotheses(text, 3)) {
        if (!(h.probability > 0 && h.probability <= 1))
            __builtin_trap();
    }
    (void)Languages::detect(detector, text);
    (void)Languages::primarySubtag(text);
    (void)Languages::displayName(text.left(16));
    return 0;
}
