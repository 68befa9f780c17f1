// What the tests on KDE and GNOME check after each dictation into a test field: its line in the
// log, its entry in the history, and the field holding the text the history keeps.
#pragma once

#include "DesktopHarness.h"

#include "../integration/insert/TextTarget.h"

#include <gtest/gtest.h>

namespace e2e {

// `dictations`: how many vesk has ended so far, this one included.
inline void expectWrittenInto(Child& vesk, TextTarget& target, const QString& field,
                              int dictations) {
    const QStringList lines = vesk.waitForMatches(
        QRegularExpression("dictation \\(transcribe\\): [^\\n]*"), dictations, 30);
    ASSERT_EQ(lines.size(), dictations) << vesk.output().toStdString();
    const std::vector<HistoryEntry> history = historyEntries();
    ASSERT_EQ(int(history.size()), dictations) << lines.last().toStdString();
    EXPECT_TRUE(history.front().text.contains("report", Qt::CaseInsensitive))
        << history.front().text.toStdString();
    EXPECT_EQ(target.valueOnceEqual(field, history.front().text).trimmed(),
              history.front().text.trimmed());
}

} // namespace e2e
