#pragma once

#include <QString>
#include <QWidget>

namespace vesk {

// A pane whose section is not built yet: its title and one line saying so.
class PlaceholderPane : public QWidget {
    Q_OBJECT
  public:
    explicit PlaceholderPane(const QString& title, QWidget* parent = nullptr);
};

} // namespace vesk
