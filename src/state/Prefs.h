#pragma once

#include "base/SpeechSettings.h"
#include "hotkey/HotKeyChoice.h"
#include "state/SettingsStore.h"
#include "state/TranslatePair.h"
#include "state/UsualSpeech.h"

#include <QObject>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

namespace vesk {

// The user's settings. Every setting is read once at creation (a missing or unreadable stored
// value falls back to its default), mirrored in memory, and written back to the store the
// moment it is assigned. A signal per setting reports real changes, for the windows to redraw.
// Main thread only.
class Prefs : public QObject, public SpeechSettingsSource {
    Q_OBJECT
  public:
    // `recommendedWhisperModel` is the model used while the user has chosen none (the engine's
    // recommendation for this machine); it is never written back.
    Prefs(SettingsStore& store, QString recommendedWhisperModel, QObject* parent = nullptr);

    // The defaults used when nothing is stored, in registration order ("whisperModel" and
    // "barOrigin" have none).
    static const std::vector<std::pair<QString, QVariant>>& registeredDefaults();
    // Every key Prefs stores.
    static QStringList storedKeys();

    // The key held to dictate, and the key that toggles hands-free recording.
    HotKeyChoice hotKey() const { return hotKey_; }
    void setHotKey(HotKeyChoice choice);
    HotKeyChoice handsFreeKey() const { return handsFreeKey_; }
    void setHandsFreeKey(HotKeyChoice choice);

    // Recognition language: "mixed" (mixedA and mixedB), "system" or one locale identifier.
    QString localeID() const { return localeID_; }
    void setLocaleID(const QString& value);
    // Audio input: "system" or a device identifier.
    QString inputDeviceUID() const { return inputDeviceUID_; }
    void setInputDeviceUID(const QString& value);
    QString mixedA() const { return mixedA_; }
    void setMixedA(const QString& value);
    QString mixedB() const { return mixedB_; }
    void setMixedB(const QString& value);
    // Last section of the main window: "home", "dictionary" or "settings".
    QString hubSection() const { return hubSection_; }
    void setHubSection(const QString& value);
    // Recognition engine: "apple" (the system recogniser) or "whisper".
    QString engine() const { return engine_; }
    // The engine as the rest of Vesk knows it.
    SpeechEngine speechEngine() const { return speechEngineNamed(engine_); }
    void setEngine(const QString& value);
    QString whisperModel() const { return whisperModel_; }
    void setWhisperModel(const QString& value);

    bool allowClipboardFallback() const { return allowClipboardFallback_; }
    void setAllowClipboardFallback(bool value);
    bool showBarAlways() const { return showBarAlways_; }
    void setShowBarAlways(bool value);
    bool launchAtLogin() const { return launchAtLogin_; }
    void setLaunchAtLogin(bool value);
    bool soundsEnabled() const { return soundsEnabled_; }
    void setSoundsEnabled(bool value);
    bool removeFillers() const { return removeFillers_; }
    void setRemoveFillers(bool value);
    bool autoPunctuation() const { return autoPunctuation_; }
    void setAutoPunctuation(bool value);
    bool onboardingComplete() const { return onboardingComplete_; }
    void setOnboardingComplete(bool value);

    // Where the user last left the floating bar; nothing means its default place.
    std::optional<QPointF> barOrigin() const { return barOrigin_; }
    void setBarOrigin(const std::optional<QPointF>& value);

    QString pairA() const { return pairA_; }
    void setPairA(const QString& value);
    QString pairB() const { return pairB_; }
    void setPairB(const QString& value);
    UsualSpeech usualSpeech() const { return usualSpeech_; }
    void setUsualSpeech(UsualSpeech value);
    QString lastWriteTarget() const { return lastWriteTarget_; }
    void setLastWriteTarget(const QString& value);

    // Not built yet: always off, never stored.
    static constexpr bool contextAwareness() { return false; }

    // mixedA then mixedB, or mixedA alone when both are the same.
    QStringList mixedIDs() const;
    // The locale identifiers recognition uses: mixedIDs, the system locale, or localeID.
    QStringList resolvedLanguageIDs() const;
    // Locale identifiers for the system recogniser; an absent element means its own default.
    std::vector<std::optional<QString>> recognizerLocales() const;
    // The language forced on the Whisper engine; nothing lets it detect the language.
    std::optional<QString> whisperLanguage() const;
    // Built fresh from the pair settings on every call.
    TranslatePair translatePair() const;
    // What a recognition reads, as one snapshot.
    SpeechSettings speechSettings() const override;

    // Whisper's code for a locale identifier: its first piece in lower case ("en_US" -> "en").
    static std::optional<QString> whisperCode(const QString& localeIdentifier);
    // The identifier of the system's current locale, e.g. "es_CO".
    static QString systemLocaleIdentifier();

  signals:
    void hotKeyChanged();
    void handsFreeKeyChanged();
    void localeIDChanged();
    void inputDeviceUIDChanged();
    void mixedAChanged();
    void mixedBChanged();
    void hubSectionChanged();
    void engineChanged();
    void whisperModelChanged();
    void allowClipboardFallbackChanged();
    void showBarAlwaysChanged();
    void launchAtLoginChanged();
    void soundsEnabledChanged();
    void removeFillersChanged();
    void autoPunctuationChanged();
    void onboardingCompleteChanged();
    void barOriginChanged();
    void pairAChanged();
    void pairBChanged();
    void usualSpeechChanged();
    void lastWriteTargetChanged();
    // After any of the above.
    void changed();

  private:
    void load();
    void writePoint(const std::optional<QPointF>& point);
    template <typename T>
    void assign(T& field, const T& value, const QString& key, const QVariant& stored,
                void (Prefs::*signal)());

    SettingsStore& store_;
    QString recommendedWhisperModel_;
    HotKeyChoice hotKey_ = HotKeyChoice::rightOption;
    HotKeyChoice handsFreeKey_ = HotKeyChoice::none;
    QString localeID_;
    QString inputDeviceUID_;
    QString mixedA_;
    QString mixedB_;
    QString hubSection_;
    QString engine_;
    QString whisperModel_;
    bool allowClipboardFallback_ = false;
    bool showBarAlways_ = false;
    bool launchAtLogin_ = false;
    bool soundsEnabled_ = true;
    bool removeFillers_ = true;
    bool autoPunctuation_ = false;
    bool onboardingComplete_ = false;
    std::optional<QPointF> barOrigin_;
    QString pairA_;
    QString pairB_;
    UsualSpeech usualSpeech_ = UsualSpeech::languageA;
    QString lastWriteTarget_;
};

} // namespace vesk
