/*
 * Turns a series of fractions into text, writing only when the whole percent changes, and ends a
 * drawn bar with a line break.
 */
#include "app/ProgressPrinter.h"

#include <unistd.h>

namespace vesk {

ProgressPrinter::ProgressPrinter(QTextStream& out) : out_(out), terminal_(::isatty(STDOUT_FILENO)) {
}

void ProgressPrinter::operator()(double fraction) {
    // Rounds down, as the bar does: 0.459 gives 45%, and 45 * 30 / 100 fills 13 of the 30 places.
    const int percent = static_cast<int>(fraction * 100);
    if (percent == lastPercent_)
        return;
    lastPercent_ = percent;
    if (terminal_) {
        constexpr int kWidth = 30;
        const int filled = percent * kWidth / 100;
        out_ << "\r[" << QString(filled, QLatin1Char('#'))
             << QString(kWidth - filled, QLatin1Char(' ')) << "] " << percent << "%";
        drawn_ = true;
    } else {
        out_ << "downloading " << percent << "%\n";
    }
    out_.flush();
}

void ProgressPrinter::finish() {
    if (drawn_)
        out_ << "\n";
    out_.flush();
}

} // namespace vesk
