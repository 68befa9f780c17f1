/*
 * Checks how Prefs loads, repairs, derives and stores settings. One table describes the stored
 * settings with a key, a default, another value, a setter and a getter; the tests for defaults,
 * round trips and broken values walk it or look up a row. The round trip runs over a memory store
 * and over a settings file, and builds a new Prefs on the same data to stand for a restart. The
 * remaining tests cover the repair of an equal language pair on loading, the signals, and the
 * values derived from the language settings.
 */
#include "state/Prefs.h"
#include "state/QSettingsStore.h"

#include "fakes/MemorySettingsStore.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QVariantMap>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <set>

using namespace vesk;

namespace {

// Turns a missing position into an invalid QVariant, which compares equal to the default in the
// barOrigin row.
QVariant point(const std::optional<QPointF>& p) {
    return p ? QVariant(*p) : QVariant();
}

// One row per stored setting: how to assign a value other than the default and how to read it.
struct Setting {
    QString key;
    // Invalid for barOrigin, which has no position until one is set.
    QVariant defaultValue;
    // Must differ from defaultValue, or the round trip would pass even if nothing were stored.
    QVariant otherValue;
    // Takes only values that fit the setting: the hot key and usual speech rows dereference the
    // parsed result without checking it, so text they cannot parse must not be passed.
    std::function<void(Prefs&, const QVariant&)> set;
    std::function<QVariant(const Prefs&)> get;
};

// name and setter are pasted in as members of Prefs, so the lambdas capture nothing. The key is
// given separately because it can differ from the getter, as "vesk.pairA" does from pairA.
#define STRING_SETTING(key, name, setter, def, other)                                              \
    Setting {                                                                                      \
        key, QString(def), QString(other),                                                         \
            [](Prefs& p, const QVariant& v) { p.setter(v.toString()); },                           \
            [](const Prefs& p) { return QVariant(p.name()); }                                      \
    }
// def and other must both be raw values that fromRawValue accepts, because its result is
// dereferenced unchecked.
#define HOTKEY_SETTING(key, name, setter, def, other)                                              \
    Setting {                                                                                      \
        key, QString(def), QString(other),                                                         \
            [](Prefs& p, const QVariant& v) {                                                      \
                p.setter(*HotKeyChoice::fromRawValue(v.toString()));                               \
            },                                                                                     \
            [](const Prefs& p) { return QVariant(p.name().rawValue()); }                           \
    }
// The other value is the negated default, so soundsEnabled with default true is tested with false.
#define BOOL_SETTING(key, name, setter, def)                                                       \
    Setting {                                                                                      \
        key, def, !def, [](Prefs& p, const QVariant& v) { p.setter(v.toBool()); },                 \
            [](const Prefs& p) { return QVariant(p.name()); }                                      \
    }

// Built on the first call and unchanged afterwards, so references to its rows stay valid for the
// rest of the run.
const std::vector<Setting>& settings() {
    static const std::vector<Setting> all = {
        HOTKEY_SETTING("hotKey", hotKey, setHotKey, "rightOption", "leftCommand"),
        HOTKEY_SETTING("handsFreeKey", handsFreeKey, setHandsFreeKey, "none", "rightShift"),
        STRING_SETTING("localeID", localeID, setLocaleID, "mixed", "de-DE"),
        STRING_SETTING("inputDeviceUID", inputDeviceUID, setInputDeviceUID, "system",
                       "alsa_input.usb-Blue_Yeti, analog=stereo"),
        STRING_SETTING("mixedA", mixedA, setMixedA, "es-CO", "pt-BR"),
        STRING_SETTING("mixedB", mixedB, setMixedB, "en-US", "fr_FR"),
        STRING_SETTING("hubSection", hubSection, setHubSection, "home", "settings"),
        STRING_SETTING("engine", engine, setEngine, "apple", "whisper"),
        STRING_SETTING("whisperModel", whisperModel, setWhisperModel, "ggml-base", "ggml-small"),
        BOOL_SETTING("allowClipboardFallback", allowClipboardFallback, setAllowClipboardFallback,
                     false),
        BOOL_SETTING("showBarAlways", showBarAlways, setShowBarAlways, false),
        BOOL_SETTING("launchAtLogin", launchAtLogin, setLaunchAtLogin, false),
        BOOL_SETTING("soundsEnabled", soundsEnabled, setSoundsEnabled, true),
        BOOL_SETTING("removeFillers", removeFillers, setRemoveFillers, true),
        BOOL_SETTING("autoPunctuation", autoPunctuation, setAutoPunctuation, false),
        BOOL_SETTING("onboardingComplete", onboardingComplete, setOnboardingComplete, false),
        Setting{"barOrigin", QVariant(), QPointF(120.5, -40),
                [](Prefs& p, const QVariant& v) {
                    // An invalid variant clears the position. The round trip uses this to go back
                    // to the default and then expects the key to be gone from the store.
                    p.setBarOrigin(v.isValid() ? std::optional(v.toPointF()) : std::nullopt);
                },
                [](const Prefs& p) { return point(p.barOrigin()); }},
        STRING_SETTING("vesk.pairA", pairA, setPairA, "es", "pt"),
        STRING_SETTING("vesk.pairB", pairB, setPairB, "en", "fr"),
        Setting{"vesk.usualSpeech", "A", "detect",
                [](Prefs& p, const QVariant& v) {
                    p.setUsualSpeech(*UsualSpeeches::fromRawValue(v.toString()));
                },
                [](const Prefs& p) { return QVariant(UsualSpeeches::rawValue(p.usualSpeech())); }},
        STRING_SETTING("vesk.lastWriteTarget", lastWriteTarget, setLastWriteTarget, "en", "es"),
    };
    return all;
}

// Throws for an unknown key, since there is no row to return a reference to; a mistyped key in a
// case list therefore fails its test.
const Setting& setting(const QString& key) {
    for (const Setting& s : settings()) {
        if (s.key == key)
            return s;
    }
    throw std::runtime_error("no such setting");
}

} // namespace

TEST(Prefs, TheTableCoversEveryStoredSetting) {
    std::set<QString> inTable;
    for (const Setting& s : settings())
        inTable.insert(s.key);
    // Compared as sets, so the order of the keys does not matter. A setting added to Prefs without
    // a row here fails this test, and so does a row whose key is no longer stored.
    const QStringList stored = Prefs::storedKeys();
    EXPECT_EQ(inTable, std::set<QString>(stored.begin(), stored.end()));
    // The table has 21 rows, so a stored key need not have a registered default.
    EXPECT_EQ(Prefs::registeredDefaults().size(), 19u);
}

TEST(Prefs, FirstStartYieldsTheDefaultsAndWritesNothing) {
    MemorySettingsStore store;
    Prefs prefs(store, kRecommendedModel);
    for (const Setting& s : settings())
        EXPECT_EQ(s.get(prefs), s.defaultValue) << s.key.toStdString();
    // Checked after every getter has run: neither loading nor reading may write a default into the
    // store.
    EXPECT_TRUE(store.values.isEmpty());
    EXPECT_FALSE(Prefs::contextAwareness());
}

// Every setting survives a restart, through the in-memory store and through the real settings
// file (which keeps Booleans and numbers as text).
class PrefsRoundTrip : public ::testing::TestWithParam<bool> {
  protected:
    // Each call makes a new store object over the same data, either memory_ or the one file path,
    // which is how a later Prefs sees what an earlier one wrote. The parameter is false for memory
    // and true for the file.
    std::unique_ptr<SettingsStore> makeStore() {
        if (!GetParam())
            return std::make_unique<SharedMemoryStore>(memory_);
        return std::make_unique<QSettingsStore>(testenv::root() + "/prefs-roundtrip.conf");
    }
    // Removes a file left by an earlier run, whose values could otherwise pass for ones written by
    // this test. memory_ needs no such step, as each test gets a new fixture.
    void SetUp() override { QFile::remove(testenv::root() + "/prefs-roundtrip.conf"); }

  private:
    // Lets two Prefs instances share one in-memory store, like two runs of the app.
    struct SharedMemoryStore : SettingsStore {
        // Keeps only a reference, so the memory store must outlive the wrapper. It does: memory_
        // belongs to the fixture and the wrappers are locals of the test body.
        explicit SharedMemoryStore(MemorySettingsStore& m) : m(m) {}
        QVariant value(const QString& k) const override { return m.value(k); }
        void setValue(const QString& k, const QVariant& v) override { m.setValue(k, v); }
        void remove(const QString& k) override { m.remove(k); }
        MemorySettingsStore& m;
    };
    MemorySettingsStore memory_;
};

TEST_P(PrefsRoundTrip, EverySettingSurvivesARestart) {
    {
        // The inner scope ends the first run: prefs is destroyed before the store it uses, and
        // both are gone before the values are read again.
        auto store = makeStore();
        Prefs prefs(*store, kRecommendedModel);
        for (const Setting& s : settings())
            s.set(prefs, s.otherValue);
    }
    auto store = makeStore();
    Prefs reread(*store, kRecommendedModel);
    for (const Setting& s : settings())
        EXPECT_EQ(s.get(reread), s.otherValue) << s.key.toStdString();

    // Back to the defaults, and a removed bar position stays removed.
    for (const Setting& s : settings())
        s.set(reread, s.defaultValue);
    // The second store is still open, so the defaults must be visible to a third one without the
    // second being closed first.
    auto again = makeStore();
    Prefs third(*again, kRecommendedModel);
    for (const Setting& s : settings())
        EXPECT_EQ(s.get(third), s.defaultValue) << s.key.toStdString();
    // The getter alone could hide a leftover, so the store itself is asked as well.
    EXPECT_FALSE(again->value("barOrigin").isValid());
}

// The lambda names the variants, giving for example
// Stores/PrefsRoundTrip.EverySettingSurvivesARestart/Memory.
INSTANTIATE_TEST_SUITE_P(Stores, PrefsRoundTrip, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "SettingsFile" : "Memory"; });

TEST(Prefs, BrokenStoredValuesFallBack) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        QString key;
        QVariant stored;
        QVariant expected;
    };
    // Text settings fall back to their default when the stored value has another type, and raw
    // values must match in case: "RightShift" gives "none" and "b" gives "A". Booleans are
    // converted instead of reset, so "banana" reads as false although soundsEnabled defaults to
    // true, while "TRUE" and 1 read as true. A position needs both x and y as real numbers: a
    // missing y, the text "1" or a NaN leaves none.
    const Case cases[] = {
        {"hotKey", "superKey", "rightOption"},
        {"hotKey", "", "rightOption"},
        {"handsFreeKey", "RightShift", "none"},
        {"handsFreeKey", 3, "none"},
        {"localeID", QVariantMap{{"a", 1}}, "mixed"},
        {"engine", QStringList{"apple", "whisper"}, "apple"},
        {"whisperModel", QVariantList{}, "ggml-base"},
        {"vesk.pairA", QVariant::fromValue(nullptr), "es"},
        {"vesk.usualSpeech", "b", "A"},
        {"vesk.usualSpeech", true, "A"},
        {"soundsEnabled", "banana", false},
        {"soundsEnabled", "false", false},
        {"removeFillers", 0, false},
        {"allowClipboardFallback", "TRUE", true},
        {"showBarAlways", 1, true},
        {"barOrigin", QVariantMap{{"x", 120}}, QVariant()},
        {"barOrigin", QVariantMap{{"x", "1"}, {"y", 2}}, QVariant()},
        {"barOrigin", QVariantMap{{"x", nan}, {"y", 2}}, QVariant()},
        {"barOrigin", "120,40", QVariant()},
        {"barOrigin", QVariantMap{{"x", 120}, {"y", 40.5}}, QPointF(120, 40.5)},
    };
    for (const Case& c : cases) {
        MemorySettingsStore store;
        // Put straight into the map before Prefs is built, because the setters could not produce
        // such values.
        store.values.insert(c.key, c.stored);
        Prefs prefs(store, kRecommendedModel);
        EXPECT_EQ(setting(c.key).get(prefs), c.expected)
            << c.key.toStdString() << " = " << c.stored.toString().toStdString();
        // An unusable position is also deleted from the store, while a usable one stays, so the
        // key must be present exactly when a position is expected.
        if (c.key == "barOrigin") {
            EXPECT_EQ(store.values.contains("barOrigin"), c.expected.isValid());
        }
    }
}

TEST(Prefs, APairOfOneLanguageIsRepairedAndRewritten) {
    // The first language is kept and the second replaced: by "es" if both are "en", otherwise by
    // "en". So "de" twice becomes "de" and "en", and two empty values become empty and "en".
    const std::tuple<const char*, const char*> cases[] = {{"en", "es"}, {"de", "en"}, {"", "en"}};
    for (const auto& [both, repaired] : cases) {
        MemorySettingsStore store;
        store.values = {{"vesk.pairA", both}, {"vesk.pairB", both}};
        Prefs prefs(store, kRecommendedModel);
        EXPECT_EQ(prefs.pairA(), both);
        EXPECT_EQ(prefs.pairB(), repaired);
        // The repair must reach the store too, or each start would have to make it again.
        EXPECT_EQ(store.values.value("vesk.pairB"), repaired);
    }
    // Nothing stored means "es" and "en": no repair, nothing written.
    MemorySettingsStore store;
    // Only the second language is stored. The first takes its default "es", the two are equal, and
    // the repair applies although just one key was present.
    store.values = {{"vesk.pairB", "es"}};
    Prefs prefs(store, kRecommendedModel);
    EXPECT_EQ(prefs.pairB(), "en");
    EXPECT_EQ(store.values.value("vesk.pairB"), "en");
}

TEST(Prefs, AssignmentWritesEveryTimeAndSignalsOnlyChanges) {
    MemorySettingsStore store;
    Prefs prefs(store, kRecommendedModel);
    int engineSignals = 0;
    int anySignals = 0;
    QObject::connect(&prefs, &Prefs::engineChanged, [&] { ++engineSignals; });
    QObject::connect(&prefs, &Prefs::changed, [&] { ++anySignals; });

    // Taken after loading, so only the assignment below is counted.
    const int before = store.writes;
    // "apple" is already the default, so this is written but changes nothing and signals nothing.
    prefs.setEngine("apple");
    EXPECT_EQ(store.writes, before + 1);
    EXPECT_EQ(store.values.value("engine"), "apple");
    EXPECT_EQ(engineSignals, 0);

    prefs.setEngine("whisper");
    EXPECT_EQ(engineSignals, 1);
    prefs.setUsualSpeech(UsualSpeech::detect);
    prefs.setUsualSpeech(UsualSpeech::detect);
    EXPECT_EQ(store.values.value("vesk.usualSpeech"), "detect");
    // One signal for "whisper" and one for the first switch to detect; assigning "apple" and
    // repeating detect add none.
    EXPECT_EQ(anySignals, 2);

    // Assigning does nothing else: an equal pair is stored as given.
    prefs.setPairB("es");
    // pairA is still "es" by default, so both are now equal. The repair belongs to loading, not to
    // the setter.
    EXPECT_EQ(prefs.pairB(), "es");
}

TEST(Prefs, DerivedLanguageValues) {
    MemorySettingsStore store;
    Prefs prefs(store, kRecommendedModel);
    // Expected values are worked out from the machine's own locale, so the test holds on any
    // system.
    const QString system = Prefs::systemLocaleIdentifier();
    using Locales = std::vector<std::optional<QString>>;

    EXPECT_EQ(prefs.resolvedLanguageIDs(), QStringList({"es-CO", "en-US"}));
    EXPECT_EQ(prefs.recognizerLocales(), (Locales{"es-CO", "en-US"}));
    // With the mixed setting there is no single language to name, so the result is empty.
    EXPECT_EQ(prefs.whisperLanguage(), std::nullopt);

    // mixedB is "en-US" by default, so the two entries collapse into one.
    prefs.setMixedA("en-US");
    EXPECT_EQ(prefs.mixedIDs(), QStringList({"en-US"}));
    EXPECT_EQ(prefs.recognizerLocales(), (Locales{"en-US"}));

    prefs.setLocaleID("system");
    EXPECT_EQ(prefs.resolvedLanguageIDs(), QStringList({system}));
    // The recognizer gets an empty entry for the system locale, not its identifier, unlike
    // resolvedLanguageIDs above.
    EXPECT_EQ(prefs.recognizerLocales(), (Locales{std::nullopt}));
    EXPECT_EQ(prefs.whisperLanguage(), Prefs::whisperCode(system));

    // Only the exact word selects the mixed setting.
    prefs.setLocaleID("Mixed");
    EXPECT_EQ(prefs.resolvedLanguageIDs(), QStringList({"Mixed"}));
    EXPECT_EQ(prefs.recognizerLocales(), (Locales{"Mixed"}));
    // Taken as an ordinary locale identifier, "Mixed" has no separator to cut at and is only
    // lowercased.
    EXPECT_EQ(prefs.whisperLanguage(), "mixed");

    // The code is the part before the separator in lower case, so "PT_br" gives "pt". "-_" has
    // nothing but separators and gives no language.
    prefs.setLocaleID("PT_br");
    EXPECT_EQ(prefs.whisperLanguage(), "pt");
    prefs.setLocaleID("-_");
    EXPECT_EQ(prefs.whisperLanguage(), std::nullopt);
    EXPECT_EQ(Prefs::whisperCode("en_US"), "en");
}

TEST(Prefs, TranslatePairIsBuiltFromTheSettings) {
    MemorySettingsStore store;
    Prefs prefs(store, kRecommendedModel);
    EXPECT_EQ(prefs.translatePair(), (TranslatePair{"es", "en", UsualSpeech::languageA, "en"}));
    prefs.setPairA("fr");
    prefs.setUsualSpeech(UsualSpeech::detect);
    prefs.setLastWriteTarget("fr");
    // pairB was not touched and keeps "en"; the last field follows lastWriteTarget.
    EXPECT_EQ(prefs.translatePair(), (TranslatePair{"fr", "en", UsualSpeech::detect, "fr"}));
}
