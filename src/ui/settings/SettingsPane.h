#pragma once

#include <QScrollArea>
#include <functional>

namespace vesk {

class AppSettings;
class AppState;
class EngineSettings;
class HotKeyCenter;
class HotKeySettings;
class LanguageAvailability;
class LanguageSettings;
class Prefs;
class SettingsSection;
class UpdateSettings;
class UpdateStatus;
class WhisperTranscriber;

// The Hub's Settings pane: one column of ten sections (Hotkey, Translate, Engine, Language,
// Microphone, Text, Insertion, Privacy, App, Updates). Every control writes its preference the
// moment it changes and follows the preference when it changes elsewhere; there is nothing to
// save. What a change sets off beyond the preference (unloading the Whisper model, the login
// entry, ...) is done by whoever watches the preference, not here.
class SettingsPane : public QScrollArea {
    Q_OBJECT
  public:
    // Makes the content of a section that is built elsewhere; empty, or a null answer: none.
    using SectionFactory = std::function<QWidget*(QWidget* parent)>;

    struct Collaborators {
        Prefs& prefs;
        AppState& state;
        // The installed-language cache the language lists are checked against.
        LanguageAvailability& languages;
        WhisperTranscriber& whisper;
        UpdateStatus& updates;
        // Where the user's words are kept, and where PocketSphinx models are added.
        QString wordsFolder;
        QString speechModelsFolder;
        // Opens a folder in the desktop's file manager.
        std::function<void(const QString& folder)> openFolder;
        // Shows the permission walkthrough.
        std::function<void()> showWalkthrough;
        // The system's locale identifier (e.g. "es_CO").
        QString systemLocale;
        SectionFactory translateSection;
        SectionFactory whisperCard;
        SectionFactory microphone;
        // The running hotkeys, to say what the desktop really binds; null: nothing to say.
        const HotKeyCenter* keys = nullptr;
    };

    explicit SettingsPane(const Collaborators& with, QWidget* parent = nullptr);

    // The Text section's hint, quoting spoken punctuation the cleaner knows in the language of
    // Vesk's texts.
    static QString spokenPunctuationHint();

    // The sections, in their order.
    QList<SettingsSection*> sections() const { return sections_; }
    QStringList sectionTitles() const;
    HotKeySettings* hotKeySettings() const { return hotKey_; }
    EngineSettings* engineSettings() const { return engine_; }
    LanguageSettings* languageSettings() const { return language_; }
    AppSettings* appSettings() const { return app_; }
    UpdateSettings* updateSettings() const { return updates_; }

  private:
    SettingsSection* addSection(const QString& title);
    // Puts what `factory` makes in a section of its own; the section stays hidden without it.
    void addBuiltElsewhere(const QString& title, const SectionFactory& factory);

    QWidget* column_;
    QList<SettingsSection*> sections_;
    HotKeySettings* hotKey_ = nullptr;
    EngineSettings* engine_ = nullptr;
    LanguageSettings* language_ = nullptr;
    AppSettings* app_ = nullptr;
    UpdateSettings* updates_ = nullptr;
};

} // namespace vesk
