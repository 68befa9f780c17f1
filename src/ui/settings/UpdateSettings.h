#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;

namespace vesk {

class UpdateStatus;

// The Updates section: the version waiting to be installed (with "Install"), the two automatic
// settings, "Check now" with the running version and the last check, and what updates do.
class UpdateSettings : public QWidget {
    Q_OBJECT
  public:
    explicit UpdateSettings(UpdateStatus& updates, QWidget* parent = nullptr);

    QCheckBox* automaticToggle() const { return automatic_; }
    QCheckBox* silentToggle() const { return silent_; }
    QPushButton* checkNowButton() const { return checkNow_; }
    QPushButton* installButton() const { return install_; }
    QWidget* waitingRow() const { return waitingRow_; }
    QLabel* subtitle() const { return subtitle_; }
    QLabel* explanation() const { return explanation_; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void refresh();
    // Brings Vesk's window forward and asks for a check.
    void check();

    UpdateStatus& updates_;
    QWidget* waitingRow_;
    QLabel* waiting_;
    QPushButton* install_;
    QCheckBox* automatic_;
    QCheckBox* silent_;
    QPushButton* checkNow_;
    QLabel* subtitle_;
    QLabel* explanation_;
};

} // namespace vesk
