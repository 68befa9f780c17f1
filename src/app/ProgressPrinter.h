#pragma once

#include <QString>
#include <QTextStream>

namespace vesk {

// Redraws one line on a terminal; elsewhere (a log, a pipe) writes a line per whole percent.
class ProgressPrinter {
  public:
    explicit ProgressPrinter(QTextStream& out);

    void operator()(double fraction);
    // Ends the bar's line.
    void finish();

  private:
    QTextStream& out_;
    bool terminal_;
    bool drawn_ = false;
    int lastPercent_ = -1;
};

} // namespace vesk
