// Feeds arbitrary text and dictionary entries through the cleaner and checks what must hold for
// any input: no crash, and the result is trimmed with single spaces and at most one empty line.
//
// Input: one byte of flags (options, language, snippet choice), then UTF-8 text; the character
// U+0001 separates the dictated text from the spoken and written forms of up to eight entries.
#include "cleanup/TextCleaner.h"

#include <QStringList>

#include <cstdint>
#include <cstdlib>

using namespace vesk;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const uint8_t flags = data[0];
    const QString input =
        QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const QStringList pieces = input.split(QChar(1));

    const CleanOptions options{bool(flags & 1), bool(flags & 2), bool(flags & 4), bool(flags & 8)};
    const auto language = static_cast<CleanLanguage>((flags >> 4) & 3);
    QList<DictionaryEntry> entries;
    for (qsizetype i = 1; i + 1 < pieces.size() && entries.size() < 8; i += 2) {
        const bool snippet = (flags >> (6 + entries.size() % 2)) & 1;
        entries.append(DictionaryEntry::make(pieces[i], pieces[i + 1], false, snippet));
    }

    const QString result = TextCleaner::clean(pieces[0], entries, options, language);
    if (result != result.trimmed() || result.contains(u'\t') || result.contains(u"  ") ||
        result.contains(u"\n\n\n") || result.contains(u" \n") || result.contains(u"\n "))
        std::abort();
    return 0;
}
