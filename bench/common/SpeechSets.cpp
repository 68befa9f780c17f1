/*
 * Builds the two sets of recordings a recogniser is measured on and scores a transcript against
 * what was said. One set is spoken by flite from a fixed list of sentences, the other is read from
 * a manifest; both come out as the same Recording type, so callers treat them alike. For scoring,
 * the reference and the transcript must both pass through scoredWords before editDistance, which
 * compares words exactly. Loading failures are reported through the problem string, which is left
 * untouched on success, so callers pass it in empty.
 */
#include "SpeechSets.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <numeric>

namespace vesk::bench {

const QStringList& synthesizedSentences() {
    static const QStringList sentences = {
        "Please send the quarterly report to the finance team before Friday.",
        "Can you call me back when you get this message.",
        "The weather is lovely today so we will walk to the park.",
        "I would like to order two coffees and a sandwich please.",
        "Meet me at the station at seven in the evening.",
        "Remember to buy milk, bread and eggs on the way home.",
        "The meeting has been moved to Thursday afternoon.",
        "Thank you for your help with the project last week.",
        "Our flight leaves early tomorrow morning.",
        "Could you please close the window in the kitchen.",
        "The children are playing football in the garden.",
        "I think we should review the budget again next month.",
        "She forgot her umbrella at the office yesterday.",
        "Let me know if you have any questions about the contract.",
        "The new library opens on the first day of spring.",
        "He reads the newspaper every morning with his breakfast.",
        "We need to fix the printer before the presentation.",
        "My brother is moving to a new apartment downtown.",
        "Turn left at the next corner and drive straight ahead.",
        "The doctor said I should drink more water.",
        "Write a short summary of the results for the manager.",
        "The train was late because of the heavy snow.",
    };
    return sentences;
}

std::vector<Recording> synthesize(const QString& folder, const QString& voice, QString* problem) {
    std::vector<Recording> recordings;
    const QStringList& sentences = synthesizedSentences();
    for (qsizetype i = 0; i < sentences.size(); ++i) {
        const QString path = QDir(folder).filePath(QStringLiteral("s%1.wav").arg(i + 1));
        // The arguments go to flite as a list, without a shell, so spaces and commas in a sentence
        // need no quoting. The call waits for flite to end; failing to start and crashing also
        // give a nonzero result.
        if (QProcess::execute("flite", {"-voice", voice, "-t", sentences[i], "-o", path}) != 0) {
            *problem = QStringLiteral("flite failed (is the flite package installed?)");
            return {};
        }
        recordings.push_back({QStringLiteral("s%1").arg(i + 1), path, sentences[i]});
    }
    return recordings;
}

std::vector<Recording> readManifest(const QString& folder, QString* problem) {
    QFile file(QDir(folder).filePath(QStringLiteral("manifest.tsv")));
    if (!file.open(QIODevice::ReadOnly)) {
        *problem = QStringLiteral("cannot read ") + file.fileName() + QStringLiteral(": ") +
                   file.errorString();
        return {};
    }
    std::vector<Recording> recordings;
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    // Starts at 1 to skip the header line.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList fields = lines[i].split('\t');
        // Checked before indexing: the id, file and reference are fields 0, 2 and the last. One
        // short row rejects the whole manifest, so no score is based on part of the set.
        if (fields.size() < 7) {
            *problem =
                file.fileName() +
                QStringLiteral(": line %1 has %2 fields, not 7").arg(i + 1).arg(fields.size());
            return {};
        }
        // Trimming also removes the carriage return left by Windows line endings.
        recordings.push_back(
            {fields[0], QDir(folder).filePath(fields[2]), fields.last().trimmed()});
    }
    // A manifest with nothing but its header counts as a problem, not as an empty set.
    if (recordings.empty())
        *problem = file.fileName() + QStringLiteral(" lists no recordings");
    return recordings;
}

QStringList scoredWords(const QString& text) {
    QString lower = text.toLower();
    // Replacing with a space instead of deleting keeps neighbours apart: "Smith-Jones" becomes two
    // words. Accented letters are replaced too, so "café" is scored as "caf".
    for (QChar& c : lower) {
        const bool kept = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '\'';
        if (!kept)
            c = ' ';
    }
    QStringList words;
    for (QString word : lower.split(' ', Qt::SkipEmptyParts)) {
        // Strips quotation marks but keeps inner apostrophes: "'fine'" becomes "fine" while "it's"
        // stays whole. A word made of apostrophes alone ends up empty and is dropped below.
        while (word.startsWith('\''))
            word.remove(0, 1);
        while (word.endsWith('\''))
            word.chop(1);
        if (word.isEmpty())
            continue;
        // The full stop is already gone, so "Mr." and "mr" both match here and score the same as
        // "mister".
        if (word == QLatin1String("mr"))
            word = QStringLiteral("mister");
        else if (word == QLatin1String("mrs"))
            word = QStringLiteral("missus");
        else if (word == QLatin1String("dr"))
            word = QStringLiteral("doctor");
        words << word;
    }
    return words;
}

int editDistance(const QStringList& reference, const QStringList& hypothesis) {
    // Two rows of the Levenshtein table are enough. While row i is filled, previous[j] is the
    // distance from the first i - 1 reference words to the first j hypothesis words.
    std::vector<int> previous(hypothesis.size() + 1), current(hypothesis.size() + 1);
    // Against an empty reference, j words take j insertions.
    std::iota(previous.begin(), previous.end(), 0);
    for (qsizetype i = 1; i <= reference.size(); ++i) {
        current[0] = static_cast<int>(i);
        for (qsizetype j = 1; j <= hypothesis.size(); ++j) {
            const int substitution =
                previous[j - 1] + (reference[i - 1] == hypothesis[j - 1] ? 0 : 1);
            // In order: match or substitute, drop a reference word, insert a hypothesis word.
            // "turn left now" heard as "turn right" costs one substitution and one deletion, 2.
            current[j] = std::min({substitution, previous[j] + 1, current[j - 1] + 1});
        }
        std::swap(previous, current);
    }
    // The swap leaves the last finished row in previous. With an empty reference the loop never
    // runs and this is the hypothesis length.
    return previous[hypothesis.size()];
}

} // namespace vesk::bench
