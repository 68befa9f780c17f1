/*
 * Loads the settings into fields once, then keeps fields, store and listeners in step. load()
 * takes values through read(), which puts registeredDefaults() behind the store; the Whisper model
 * and the bar position have no registered default and are read from the store directly. Later
 * changes go through assign(), or setBarOrigin() for the position: field first, then store, then
 * signals, so a slot that calls a getter sees the new value. The language getters work from the
 * fields on each call, so nothing derived needs refreshing after a setter.
 */
#include "state/Prefs.h"

#include <QLocale>
#include <QRegularExpression>
#include <QVariantMap>
#include <cmath>

namespace vesk {

namespace {

namespace Key {
// These strings are the names under which values lie in the user's settings. Changing one orphans
// what is stored under the old name, and the setting falls back to its default. The "vesk." prefix
// of the last four is part of their names.
const QString hotKey = QStringLiteral("hotKey");
const QString handsFreeKey = QStringLiteral("handsFreeKey");
const QString localeID = QStringLiteral("localeID");
const QString inputDeviceUID = QStringLiteral("inputDeviceUID");
const QString mixedA = QStringLiteral("mixedA");
const QString mixedB = QStringLiteral("mixedB");
const QString hubSection = QStringLiteral("hubSection");
const QString engine = QStringLiteral("engine");
const QString whisperModel = QStringLiteral("whisperModel");
const QString allowClipboardFallback = QStringLiteral("allowClipboardFallback");
const QString showBarAlways = QStringLiteral("showBarAlways");
const QString launchAtLogin = QStringLiteral("launchAtLogin");
const QString soundsEnabled = QStringLiteral("soundsEnabled");
const QString removeFillers = QStringLiteral("removeFillers");
const QString autoPunctuation = QStringLiteral("autoPunctuation");
const QString onboardingComplete = QStringLiteral("onboardingComplete");
const QString barOrigin = QStringLiteral("barOrigin");
const QString pairA = QStringLiteral("vesk.pairA");
const QString pairB = QStringLiteral("vesk.pairB");
const QString usualSpeech = QStringLiteral("vesk.usualSpeech");
const QString lastWriteTarget = QStringLiteral("vesk.lastWriteTarget");
} // namespace Key

// Searches the list from the front; a key without an entry gives an invalid QVariant, which the
// typed readers below treat as no usable value.
QVariant registeredDefault(const QString& key) {
    for (const auto& [k, value] : Prefs::registeredDefaults()) {
        if (k == key)
            return value;
    }
    return QVariant();
}

// The stored value, else the registered default.
QVariant read(const SettingsStore& store, const QString& key) {
    const QVariant stored = store.value(key);
    return stored.isValid() ? stored : registeredDefault(key);
}

// Checks the type instead of converting: QVariant would turn the number 5 into "5", and a damaged
// entry would then pass for text.
std::optional<QString> asString(const QVariant& value) {
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    return std::nullopt;
}

// Two fallbacks work here: the registered default covers an absent key, `fallback` a value that is
// present but not text.
QString readString(const SettingsStore& store, const QString& key, const QString& fallback) {
    return asString(read(store, key)).value_or(fallback);
}

bool isNumber(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Float:
    case QMetaType::Double:
        // NaN and the infinities are refused, so a damaged entry can neither count as a true
        // Boolean nor become a coordinate.
        return std::isfinite(value.toDouble());
    default:
        return false;
    }
}

// The settings file keeps Booleans as the words "true" and "false"; anything else that is not
// a Boolean or a number reads as false.
bool readBool(const SettingsStore& store, const QString& key) {
    // With nothing stored this is the registered default, which is why no fallback is passed in.
    // For example, an absent removeFillers gives true, "TRUE" and "1" give true, the number 2
    // gives true, and "yes" gives false.
    const QVariant value = read(store, key);
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (isNumber(value))
        return value.toDouble() != 0;
    if (const auto text = asString(value))
        return text->compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
               *text == QLatin1String("1");
    return false;
}

HotKeyChoice readHotKey(const SettingsStore& store, const QString& key, HotKeyChoice fallback) {
    // Text that names no known choice gives `fallback`, just as a value that is not text does.
    return HotKeyChoice::fromRawValue(readString(store, key, QString())).value_or(fallback);
}

std::optional<QPointF> readPoint(const SettingsStore& store, const QString& key) {
    // Goes to the store directly, because a position has no registered default: absence is a
    // meaningful answer here.
    const QVariant value = store.value(key);
    if (value.typeId() != QMetaType::QVariantMap && value.typeId() != QMetaType::QVariantHash)
        return std::nullopt;
    const QVariantMap map = value.toMap();
    const QVariant x = map.value(QStringLiteral("x"));
    const QVariant y = map.value(QStringLiteral("y"));
    // Both coordinates must be usable; a map with only x gives no position rather than one with y
    // at zero.
    if (!isNumber(x) || !isNumber(y))
        return std::nullopt;
    return QPointF(x.toDouble(), y.toDouble());
}

} // namespace

const std::vector<std::pair<QString, QVariant>>& Prefs::registeredDefaults() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. storedKeys() takes its order from this list.
    static const std::vector<std::pair<QString, QVariant>> defaults = {
        {Key::hotKey, QStringLiteral("rightOption")},
        {Key::handsFreeKey, QStringLiteral("none")},
        {Key::localeID, QStringLiteral("mixed")},
        {Key::inputDeviceUID, QStringLiteral("system")},
        {Key::mixedA, QStringLiteral("es-CO")},
        {Key::mixedB, QStringLiteral("en-US")},
        {Key::hubSection, QStringLiteral("home")},
        {Key::engine, QStringLiteral("apple")},
        {Key::allowClipboardFallback, false},
        {Key::showBarAlways, false},
        {Key::launchAtLogin, false},
        {Key::soundsEnabled, true},
        {Key::removeFillers, true},
        {Key::autoPunctuation, false},
        {Key::onboardingComplete, false},
        {Key::pairA, QStringLiteral("es")},
        {Key::pairB, QStringLiteral("en")},
        {Key::usualSpeech, QStringLiteral("A")},
        {Key::lastWriteTarget, QStringLiteral("en")},
    };
    return defaults;
}

QStringList Prefs::storedKeys() {
    QStringList keys;
    for (const auto& [key, value] : registeredDefaults())
        keys << key;
    // These two have no default to register, so they are added by hand; a new setting without a
    // default must be added here too.
    keys << Key::whisperModel << Key::barOrigin;
    return keys;
}

Prefs::Prefs(SettingsStore& store, QString recommendedWhisperModel, QObject* parent)
    : QObject(parent), store_(store), recommendedWhisperModel_(std::move(recommendedWhisperModel)) {
    // Runs after the member initialisers, since load() needs both the store and the recommended
    // model. The store is held by reference and must outlive this object.
    load();
}

void Prefs::load() {
    // Fields are set directly rather than through the setters, so loading emits no signals and
    // does not write every default into the store. The literals below repeat registeredDefaults()
    // for values of the wrong type, so change both together.
    hotKey_ = readHotKey(store_, Key::hotKey, HotKeyChoice::rightOption);
    handsFreeKey_ = readHotKey(store_, Key::handsFreeKey, HotKeyChoice::none);
    localeID_ = readString(store_, Key::localeID, QStringLiteral("mixed"));
    inputDeviceUID_ = readString(store_, Key::inputDeviceUID, QStringLiteral("system"));
    mixedA_ = readString(store_, Key::mixedA, QStringLiteral("es-CO"));
    mixedB_ = readString(store_, Key::mixedB, QStringLiteral("en-US"));
    hubSection_ = readString(store_, Key::hubSection, QStringLiteral("home"));
    engine_ = readString(store_, Key::engine, QStringLiteral("apple"));
    // The recommended model is not written back, so a better recommendation later applies.
    whisperModel_ = asString(store_.value(Key::whisperModel)).value_or(recommendedWhisperModel_);
    allowClipboardFallback_ = readBool(store_, Key::allowClipboardFallback);
    showBarAlways_ = readBool(store_, Key::showBarAlways);
    launchAtLogin_ = readBool(store_, Key::launchAtLogin);
    soundsEnabled_ = readBool(store_, Key::soundsEnabled);
    removeFillers_ = readBool(store_, Key::removeFillers);
    autoPunctuation_ = readBool(store_, Key::autoPunctuation);
    onboardingComplete_ = readBool(store_, Key::onboardingComplete);
    pairA_ = readString(store_, Key::pairA, QStringLiteral("es"));
    pairB_ = readString(store_, Key::pairB, QStringLiteral("en"));
    // An unknown or non-text value becomes languageA, the counterpart of the registered "A".
    usualSpeech_ = UsualSpeeches::fromRawValue(readString(store_, Key::usualSpeech, QString()))
                       .value_or(UsualSpeech::languageA);
    lastWriteTarget_ = readString(store_, Key::lastWriteTarget, QStringLiteral("en"));

    // A pair of one language cannot translate anything.
    if (pairA_ == pairB_) {
        // The first language is kept and the second replaced: "en" and "en" become "en" and "es",
        // while "fr" and "fr" become "fr" and "en". The repair is stored so that the next start
        // reads the same pair.
        pairB_ = pairA_ == QLatin1String("en") ? QStringLiteral("es") : QStringLiteral("en");
        store_.setValue(Key::pairB, pairB_);
    }

    barOrigin_ = readPoint(store_, Key::barOrigin);
    // Rewriting at once removes a damaged entry.
    writePoint(barOrigin_);
}

void Prefs::writePoint(const std::optional<QPointF>& point) {
    if (!point) {
        // No position is stored as no entry at all, which readPoint() reads back as nothing.
        store_.remove(Key::barOrigin);
        return;
    }
    // The names "x" and "y" and the numeric type are what readPoint() expects; change them on both
    // sides.
    store_.setValue(Key::barOrigin, QVariantMap{{QStringLiteral("x"), point->x()},
                                                {QStringLiteral("y"), point->y()}});
}

// `stored` is separate from `value` because some fields, such as the key choices, are kept in
// another form in the store.
template <typename T>
void Prefs::assign(T& field, const T& value, const QString& key, const QVariant& stored,
                   void (Prefs::*signal)()) {
    // Compared before the field is overwritten; afterwards the two would always be equal and no
    // signal would go out.
    const bool changes = field != value;
    field = value;
    // Written on every assignment, even an unchanged one.
    store_.setValue(key, stored);
    // The setting's own signal goes first, then the general one, so a listener to both is called
    // twice for one change.
    if (changes) {
        (this->*signal)();
        emit this->changed();
    }
}

void Prefs::setHotKey(HotKeyChoice choice) {
    // The raw text is stored, the form that readHotKey() turns back into a choice at the next
    // start.
    assign(hotKey_, choice, Key::hotKey, QVariant(choice.rawValue()), &Prefs::hotKeyChanged);
}
void Prefs::setHandsFreeKey(HotKeyChoice choice) {
    assign(handsFreeKey_, choice, Key::handsFreeKey, QVariant(choice.rawValue()),
           &Prefs::handsFreeKeyChanged);
}
void Prefs::setLocaleID(const QString& value) {
    assign(localeID_, value, Key::localeID, value, &Prefs::localeIDChanged);
}
void Prefs::setInputDeviceUID(const QString& value) {
    assign(inputDeviceUID_, value, Key::inputDeviceUID, value, &Prefs::inputDeviceUIDChanged);
}
void Prefs::setMixedA(const QString& value) {
    assign(mixedA_, value, Key::mixedA, value, &Prefs::mixedAChanged);
}
void Prefs::setMixedB(const QString& value) {
    assign(mixedB_, value, Key::mixedB, value, &Prefs::mixedBChanged);
}
void Prefs::setHubSection(const QString& value) {
    assign(hubSection_, value, Key::hubSection, value, &Prefs::hubSectionChanged);
}
void Prefs::setEngine(const QString& value) {
    assign(engine_, value, Key::engine, value, &Prefs::engineChanged);
}
void Prefs::setWhisperModel(const QString& value) {
    // Assigning the recommended model stores it like any other choice, so from then on a newer
    // recommendation no longer replaces it.
    assign(whisperModel_, value, Key::whisperModel, value, &Prefs::whisperModelChanged);
}
void Prefs::setAllowClipboardFallback(bool value) {
    assign(allowClipboardFallback_, value, Key::allowClipboardFallback, value,
           &Prefs::allowClipboardFallbackChanged);
}
void Prefs::setShowBarAlways(bool value) {
    assign(showBarAlways_, value, Key::showBarAlways, value, &Prefs::showBarAlwaysChanged);
}
void Prefs::setLaunchAtLogin(bool value) {
    assign(launchAtLogin_, value, Key::launchAtLogin, value, &Prefs::launchAtLoginChanged);
}
void Prefs::setSoundsEnabled(bool value) {
    assign(soundsEnabled_, value, Key::soundsEnabled, value, &Prefs::soundsEnabledChanged);
}
void Prefs::setRemoveFillers(bool value) {
    assign(removeFillers_, value, Key::removeFillers, value, &Prefs::removeFillersChanged);
}
void Prefs::setAutoPunctuation(bool value) {
    assign(autoPunctuation_, value, Key::autoPunctuation, value, &Prefs::autoPunctuationChanged);
}
void Prefs::setOnboardingComplete(bool value) {
    assign(onboardingComplete_, value, Key::onboardingComplete, value,
           &Prefs::onboardingCompleteChanged);
}
void Prefs::setBarOrigin(const std::optional<QPointF>& value) {
    // Does the work of assign() by hand, because a position is stored as a map or removed. QPointF
    // compares approximately, so a difference the size of a rounding error is written but not
    // signalled.
    const bool changes = barOrigin_ != value;
    barOrigin_ = value;
    writePoint(value);
    if (changes) {
        emit barOriginChanged();
        emit changed();
    }
}
void Prefs::setPairA(const QString& value) {
    assign(pairA_, value, Key::pairA, value, &Prefs::pairAChanged);
}
void Prefs::setPairB(const QString& value) {
    assign(pairB_, value, Key::pairB, value, &Prefs::pairBChanged);
}
void Prefs::setUsualSpeech(UsualSpeech value) {
    // Stored as its raw text, which load() reads back through fromRawValue().
    assign(usualSpeech_, value, Key::usualSpeech, QVariant(UsualSpeeches::rawValue(value)),
           &Prefs::usualSpeechChanged);
}
void Prefs::setLastWriteTarget(const QString& value) {
    assign(lastWriteTarget_, value, Key::lastWriteTarget, value, &Prefs::lastWriteTargetChanged);
}

QStringList Prefs::mixedIDs() const {
    // Keeps one language from being listed twice, in resolvedLanguageIDs() and recognizerLocales()
    // alike.
    if (mixedA_ == mixedB_)
        return {mixedA_};
    return {mixedA_, mixedB_};
}

QStringList Prefs::resolvedLanguageIDs() const {
    if (localeID_ == QLatin1String("mixed"))
        return mixedIDs();
    if (localeID_ == QLatin1String("system"))
        return {systemLocaleIdentifier()};
    return {localeID_};
}

std::vector<std::optional<QString>> Prefs::recognizerLocales() const {
    if (localeID_ == QLatin1String("mixed")) {
        std::vector<std::optional<QString>> locales;
        for (const QString& id : mixedIDs())
            locales.emplace_back(id);
        return locales;
    }
    // One absent element, not an empty list: the caller still gets one recogniser entry, with the
    // locale left open. resolvedLanguageIDs() names the system locale in the same case.
    if (localeID_ == QLatin1String("system"))
        return {std::nullopt};
    return {localeID_};
}

std::optional<QString> Prefs::whisperLanguage() const {
    // Two languages may be spoken, so none can be forced.
    if (localeID_ == QLatin1String("mixed"))
        return std::nullopt;
    if (localeID_ == QLatin1String("system"))
        return whisperCode(systemLocaleIdentifier());
    return whisperCode(localeID_);
}

TranslatePair Prefs::translatePair() const {
    // The values are matched by position, so their order must follow the members of TranslatePair.
    return TranslatePair{pairA_, pairB_, usualSpeech_, lastWriteTarget_};
}

SpeechSettings Prefs::speechSettings() const {
    // Filled from the current fields, with the language choices already resolved, so the reader
    // need not know what "mixed" or "system" means.
    SpeechSettings settings;
    settings.engine = speechEngine();
    settings.whisperModel = whisperModel_;
    settings.whisperLanguage = whisperLanguage();
    settings.recognizerLocales = recognizerLocales();
    settings.autoPunctuation = autoPunctuation_;
    settings.removeFillers = removeFillers_;
    return settings;
}

std::optional<QString> Prefs::whisperCode(const QString& localeIdentifier) {
    // Both separators occur: the settings use "es-CO", while QLocale gives "es_CO"; either yields
    // "es". Empty pieces are skipped, so text made of separators alone leaves no piece and gives
    // no language.
    static const QRegularExpression separators(QStringLiteral("[-_]"));
    const QStringList pieces = localeIdentifier.split(separators, Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return std::nullopt;
    return pieces.first().toLower();
}

QString Prefs::systemLocaleIdentifier() {
    // Asked for on every call rather than kept in a field, and written with an underscore.
    return QLocale::system().name();
}

} // namespace vesk
