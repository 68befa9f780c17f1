// One dictation of about 200 words through the whole cleaner, with a dictionary of 100 entries
// (90 plain, 10 snippets). Run: build/bench/cleaner/bench_cleaner
#include "cleanup/TextCleaner.h"

#include <benchmark/benchmark.h>

using namespace vesk;

namespace {

QList<DictionaryEntry> hundredEntries() {
    QList<DictionaryEntry> entries = {
        DictionaryEntry::make("kubernetes", "Kubernetes", true, false),
        DictionaryEntry::make("open ai", "OpenAI", false, false),
        DictionaryEntry::make("marta", "Marta", false, false),
        DictionaryEntry::make("c++", "C++", false, false),
        DictionaryEntry::make("post gres", "Postgres", false, false),
    };
    // Starts at the 5 entries above and stops before 90, so i runs from 5 to 89 and adds 85 terms.
    // None of them occurs in the dictation; they only make the dictionary larger.
    for (int i = entries.size(); i < 90; ++i)
        entries.append(DictionaryEntry::make(QString("term number %1").arg(i),
                                             QString("Term-%1").arg(i), false, false));
    // The last argument marks a snippet. Only "snippet 3" is spoken in the text, and its
    // replacement spans several lines.
    for (int i = 0; i < 10; ++i)
        entries.append(DictionaryEntry::make(QString("snippet %1").arg(i),
                                             QString("Dear team,\nthis is block %1.\n").arg(i),
                                             false, true));
    return entries;
}

QString twoHundredWords() {
    // Mixes spoken punctuation, fillers, a self-correction and dictionary terms. The trailing
    // space keeps the repeats, and the snippet trigger after them, from running together.
    const QString sentence =
        "um so the demo works comma right question mark new paragraph we moved the kubernetes "
        "cluster to post gres last week, wait, this week and it is like really fast now period "
        "marta says open ai support for c++ is, you know, kind of ready period ";
    QString text;
    for (int i = 0; i < 5; ++i)
        text += sentence; // 40 words each
    return text + "snippet 3";
}

void cleanDictation(benchmark::State& state) {
    // Entries and text are built before the loop, so their cost stays out of the timing and every
    // iteration cleans the same input.
    const QList<DictionaryEntry> entries = hundredEntries();
    const QString text = twoHundredWords();
    for (auto _ : state) {
        QString cleaned = TextCleaner::clean(text, entries, CleanOptions{}, CleanLanguage::both);
        benchmark::DoNotOptimize(cleaned);
    }
    // Counted from the text itself, so it follows changes to the sentence.
    state.counters["words"] = double(text.split(' ', Qt::SkipEmptyParts).size());
}
BENCHMARK(cleanDictation)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
