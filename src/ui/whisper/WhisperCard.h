#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

namespace vesk {

class Prefs;
class WhisperTranscriber;

// Offers the Whisper engine and follows its model through download, loading and use. The full
// form sits in the Settings' Engine section; the compact one closes the Home pane's language
// banner, where one click downloads Whisper and switches to it. The card keeps no state of its
// own: it redraws from the transcriber's state and the engine and model settings whenever one of
// them changes, so a download started in one card shows in the other.
class WhisperCard : public QWidget {
    Q_OBJECT
  public:
    WhisperCard(Prefs& prefs, WhisperTranscriber& whisper, bool compact, QWidget* parent = nullptr);

    bool isCompact() const { return compact_; }

    // The whole percent a download fraction reaches, truncated (0.427 -> 42); a fraction that is
    // not a number counts as 0, and one outside 0..1 as the nearer end.
    static int percent(double fraction);
    // "Downloading base… 42%".
    static QString downloadingText(const QString& modelName, double fraction);

    // The texts and buttons shown now, in reading order, for tests and screen readers alike.
    QStringList shownTexts() const;
    QPushButton* downloadButton() const { return download_; }
    QPushButton* useButton() const { return use_; }
    QPushButton* retryButton() const { return retry_; }
    QProgressBar* progressBar() const { return progress_; }
    QLabel* failureLabel() const { return failure_; }

  private:
    void refresh();
    void startDownload();

    Prefs& prefs_;
    WhisperTranscriber& whisper_;
    const bool compact_;

    // Not installed.
    QWidget* offer_;
    QLabel* pitch_;
    QLabel* privacy_;
    QPushButton* download_;
    QLabel* size_;
    // Downloading.
    QWidget* downloading_;
    QLabel* progressText_;
    QProgressBar* progress_;
    QLabel* keepWorking_;
    // Loading.
    QWidget* loading_;
    QLabel* loadingText_;
    // Ready.
    QWidget* ready_;
    QLabel* readyText_;
    QPushButton* use_;
    // Failed.
    QWidget* failed_;
    QLabel* failure_;
    QPushButton* retry_;
};

} // namespace vesk
