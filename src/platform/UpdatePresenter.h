#pragma once

#include <QString>
#include <functional>

namespace vesk {

// Shows the user how a check they asked for turned out, and asks before an update is
// installed. Only checks the user started reach it: scheduled checks never open a window.
class UpdatePresenter {
  public:
    virtual ~UpdatePresenter() = default;
    virtual void showUpToDate(const QString& currentVersion) = 0;
    // `reason`: why the check or the download failed, in the updater's words.
    virtual void showFailure(const QString& reason) = 0;
    // Offers a newer version; `downloaded` when its verified package is already here. `answer`
    // runs once, with true when the user chose to install.
    virtual void offer(const QString& version, const QString& notes, bool downloaded,
                       std::function<void(bool install)> answer) = 0;
    // The package is downloading: 0..1.
    virtual void showProgress(double fraction) = 0;
    // The package was handed to the installer.
    virtual void showInstalling(const QString& version) = 0;
};

} // namespace vesk
