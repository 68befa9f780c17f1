#pragma once

#include "platform/UpdatePresenter.h"

#include <QWidget>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace vesk {

// The small window that answers a check the user started: up to date, what went wrong, or a
// newer Vesk with its notes and an "Install" button; then the download's progress and the
// hand-over to the package installer. Closing it while an update is offered means "Later".
class UpdateWindow final : public QWidget, public UpdatePresenter {
    Q_OBJECT
  public:
    explicit UpdateWindow(QWidget* parent = nullptr);
    ~UpdateWindow() override;

    void showUpToDate(const QString& currentVersion) override;
    void showFailure(const QString& reason) override;
    void offer(const QString& version, const QString& notes, bool downloaded,
               std::function<void(bool install)> answer) override;
    void showProgress(double fraction) override;
    void showInstalling(const QString& version) override;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    // What the window is showing: a message, an offer (Later, Install), a download (its bar).
    enum class Mode { plain, offering, downloading };
    // Shows one state: its title, its detail, and the controls the mode has.
    void present(const QString& title, const QString& detail, Mode mode);
    void answer(bool install);

    QLabel* title_;
    QLabel* detail_;
    QProgressBar* progress_;
    QPushButton* later_;
    QPushButton* primary_;
    std::function<void(bool)> answer_;
    QString offered_;
    Mode mode_ = Mode::plain;
};

} // namespace vesk
