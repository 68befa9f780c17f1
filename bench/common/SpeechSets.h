#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// The recordings the recognisers are measured on, and how their words are scored.
namespace vesk::bench {

// The sentences bench_recogniser synthesizes: everyday dictation, a few seconds each.
const QStringList& synthesizedSentences();

struct Recording {
    QString id;
    QString path;      // a 16 kHz mono WAV file
    QString reference; // what was said
};

// Each synthesized sentence spoken by flite's `voice` into `folder` ("s1.wav"...). Empty, with
// `problem` set, when flite fails.
std::vector<Recording> synthesize(const QString& folder, const QString& voice, QString* problem);

// The recordings listed by `folder`/manifest.tsv (id, language, file, seconds, source, licence,
// reference, tab-separated, one header line). Empty, with `problem` set, when it cannot be read.
std::vector<Recording> readManifest(const QString& folder, QString* problem);

// The words of a text as the real-speech set's README scores them: lower case, every character
// but a-z, 0-9 and an apostrophe a space, apostrophes at a word's edges dropped, and "mr", "mrs",
// "dr" written out.
QStringList scoredWords(const QString& text);

// Word-level edit distance: substitutions, insertions and deletions.
int editDistance(const QStringList& reference, const QStringList& hypothesis);

} // namespace vesk::bench
