// Which directions the Apertium backend reports for a modes folder, without running Apertium.
#include "linux/ApertiumBackend.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace vesk {
namespace {

// Writes the directions as one string, such as "en>es es>en", so a single comparison checks both
// the content and the order. An empty list gives an empty string.
QString pairsText(const QList<TranslationDirection>& pairs) {
    QStringList text;
    for (const TranslationDirection& pair : pairs)
        text << pair.source + ">" + pair.target;
    return text.join(' ');
}

TEST(ApertiumModes, LanguageCodesBecomeTwoLetterCodes) {
    // A region suffix is dropped (pt_BR gives pt) and case is ignored (SPA gives es). Asturian has
    // no two-letter code, so "ast" stays. An empty answer means the code is not accepted, as for
    // "spanish" or the path-like "../x".
    const std::pair<QString, QString> cases[] = {
        {"spa", "es"},  {"eng", "en"}, {"ita", "it"},   {"por", "pt"},    {"fra", "fr"},
        {"fre", "fr"},  {"es", "es"},  {"pt_BR", "pt"}, {"eng_US", "en"}, {"SPA", "es"},
        {"ast", "ast"}, {"eco", ""},   {"xx", ""},      {"", ""},         {"spanish", ""},
        {"e1", ""},     {"../x", ""},
    };
    for (const auto& [apertium, ours] : cases)
        EXPECT_EQ(ApertiumBackend::languageCode(apertium), ours) << apertium.toStdString();
}

TEST(ApertiumModes, EachModeCountsInItsOwnDirectionOnce) {
    const QString folder = testenv::root() + "/modes";
    QDir().mkpath(folder);
    for (const char* name : {"spa-eng", "spa-eng_US", "es-pt_BR", "es-pt", "pt-es", "eng_US-spa",
                             "eco-es-fr", "es-es", "fr-xx", "README"}) {
        // README gets no .mode ending, so the folder also holds a file that is not a mode.
        QFile file(folder + "/" + name + (QString(name) == "README" ? "" : ".mode"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ApertiumBackend::Options options;
    options.modesFolder = folder;
    options.modeScriptProgram = "/bin/true";
    ApertiumBackend backend(options);
    ASSERT_TRUE(backend.isInstalled());
    // spa-eng and spa-eng_US both become es>en and are reported once, as are es-pt_BR and es-pt.
    // The three-part name, the same-language pair, the unknown code and README add nothing.
    EXPECT_EQ(pairsText(backend.installedPairs()), "en>es es>en es>pt pt>es");

    // A usable modes folder is not enough: without the program there are no pairs either.
    options.modeScriptProgram = testenv::root() + "/no-such-program";
    EXPECT_FALSE(ApertiumBackend(options).isInstalled());
    EXPECT_TRUE(ApertiumBackend(options).installedPairs().isEmpty());
    // The program is put back, so the missing folder alone explains the empty list.
    options.modeScriptProgram = "/bin/true";
    options.modesFolder = testenv::root() + "/no-such-folder";
    EXPECT_TRUE(ApertiumBackend(options).installedPairs().isEmpty());
}

} // namespace
} // namespace vesk
