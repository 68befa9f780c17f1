#pragma once

#include "ui/hub/HubSection.h"

#include <QObject>
#include <optional>

namespace vesk {

class Prefs;

// The section the Hub shows. Every assignment is written to the hubSection preference, so the
// last section the user looked at survives a restart. Main thread.
class HubSelection : public QObject {
    Q_OBJECT
  public:
    explicit HubSelection(Prefs& prefs, QObject* parent = nullptr);

    HubSection section() const { return section_; }
    // Stores the section, even when it is the one shown (a corrupted stored value is mended).
    void setSection(HubSection section);

    // The section to show: the one asked for, else the stored one, else Home for anything
    // stored that names no section.
    static HubSection resolve(std::optional<HubSection> requested, const QString& stored);

  signals:
    void sectionChanged(HubSection section);

  private:
    Prefs& prefs_;
    HubSection section_ = HubSection::home;
};

} // namespace vesk
