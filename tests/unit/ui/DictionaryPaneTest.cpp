/*
 * Drives a real DictionaryPane over a real WordDictionary, with no fakes between them, and checks
 * that the two stay in step. Changes go in through the form, the search field and the row buttons,
 * or straight into the dictionary as another window would make them; results are read back from
 * the dictionary's entries and from the rows on show. The list follows a change at once, so most
 * checks need no event processing; the one on shown lines does, because it depends on the layout.
 * Line breaking is also tested by itself, without a pane, through LineLimitedLabel::layOut.
 */
#include "ui/dictionary/DictionaryPane.h"
#include "ui/dictionary/AddForm.h"
#include "ui/dictionary/EntryList.h"
#include "ui/dictionary/EntryRow.h"
#include "ui/dictionary/SnippetEditor.h"
#include "ui/style/EmptyCard.h"
#include "ui/style/LineLimitedLabel.h"

#include "dictionary/WordDictionary.h"
#include "ui/brand/Brand.h"

#include "support/FileSizeLimit.h"
#include "support/TestEnvironment.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QUuid>
#include <gtest/gtest.h>

#include <memory>

namespace vesk {
namespace {

// A pane on a dictionary of its own, in a fresh file that starts empty.
class DictionaryPaneTest : public ::testing::Test {
  protected:
    DictionaryPaneTest() {
        // The random folder name keeps the tests apart: none finds entries that another one saved.
        const QString folder =
            testenv::root() + "/" + QUuid::createUuid().toString(QUuid::WithoutBraces);
        QDir().mkpath(folder);
        QFile file(folder + "/dictionary.json");
        file.open(QIODevice::WriteOnly);
        // An empty JSON list, so the dictionary starts with a readable file. The file is closed
        // before the dictionary is made, so that the content is on disk by then.
        file.write("[]");
        file.close();
        dictionary = std::make_unique<WordDictionary>(file.fileName());
        pane = std::make_unique<DictionaryPane>(*dictionary);
        pane->resize(760, 640);
        pane->show();
    }

    AddForm& form() { return *pane->form(); }
    // Reads the rows as shown, top to bottom, so one comparison covers both the order and the
    // search filter.
    QStringList spokenForms() const {
        QStringList spoken;
        for (const EntryRow* row : pane->list()->rows())
            spoken << row->entry().spoken;
        return spoken;
    }
    // Types as the user does: into the one-line field or the snippet editor, whichever shows.
    void type(const QString& spoken, const QString& written) {
        form().spokenField()->setText(spoken);
        // The snippet box has to be set before this is called, because its state at this moment
        // decides which field gets the text.
        if (form().isSnippet())
            form().snippetText()->setPlainText(written);
        else
            form().writtenField()->setText(written);
    }
    // The entry with this spoken form, or a default one.
    DictionaryEntry entry(const QString& spoken) const {
        for (const DictionaryEntry& e : dictionary->entries())
            if (e.spoken == spoken)
                return e;
        // A missing entry comes back with empty texts and no star, so a test that expects content
        // fails on the comparison and does not crash.
        return {};
    }
    // Finds rows on show only: nullptr when the entry was deleted or the search hides it. The
    // tests use the result without checking it, so the entry has to be visible.
    EntryRow* row(const QString& spoken) const {
        for (EntryRow* r : pane->list()->rows())
            if (r->entry().spoken == spoken)
                return r;
        return nullptr;
    }

    // The pane refers to the dictionary, so it is declared second and destroyed first.
    std::unique_ptr<WordDictionary> dictionary;
    std::unique_ptr<DictionaryPane> pane;
};

TEST_F(DictionaryPaneTest, AddIsEnabledOnlyWhenBothTextsHoldMoreThanSpacesAndTabs) {
    struct Case {
        const char* spoken;
        const char* written;
        bool snippet;
        bool enabled;
    };
    const Case cases[] = {
        {"", "Kubernetes", false, false},
        {"   ", "Kubernetes", false, false},
        {"kubernetes", "", false, false},
        {"kubernetes", "  ", false, false},
        {"kubernetes", "\t", false, false},
        {"kubernetes", " \t ", true, false},
        {"kubernetes", "Kubernetes", false, true},
        {" k8s\t", " Kubernetes ", false, true},
        // Line breaks count in a snippet's body.
        {"sig", "\n\n", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.spoken << "\" / \"" << c.written << '"');
        // The form is shared by all the cases, so it is emptied first; the box is then set before
        // typing, because type() follows it.
        form().reset();
        form().snippetBox()->setChecked(c.snippet);
        type(c.spoken, c.written);
        EXPECT_EQ(form().addButton()->isEnabled(), c.enabled);
    }
    // The snippet of empty lines is the dictionary's to take: it keeps them.
    form().addButton()->click();
    // The last case left "sig" and two line breaks in the form, and the click above adds just
    // that. The cases before it only typed, hence a single entry.
    ASSERT_EQ(dictionary->entries().size(), 1);
    EXPECT_EQ(dictionary->entries().first().written, "\n\n");
}

TEST_F(DictionaryPaneTest, ReturnInTheFormAddsWhileTheSnippetEditorTakesItAsANewLine) {
    struct Case {
        const char* name;
        // A function and not a widget, so the control is looked up when the key is pressed.
        std::function<QWidget*()> focus;
    };
    const Case cases[] = {
        {"spoken field", [this] { return form().spokenField(); }},
        {"written field", [this] { return form().writtenField(); }},
        {"check box", [this] { return form().snippetBox(); }},
        {"add button", [this] { return form().addButton(); }},
    };
    int added = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The number makes each spoken form new ("word 0", "word 1" and so on), so each Return has
        // to add an entry of its own.
        type(QString("word %1").arg(added), "Word");
        QTest::keyClick(c.focus(), Qt::Key_Return);
        EXPECT_EQ(dictionary->entries().size(), ++added);
    }
    // Nothing to add: Return does nothing.
    QTest::keyClick(form().spokenField(), Qt::Key_Return);
    // The last add emptied the form, so there is no text for this Return to add and the count
    // stays.
    EXPECT_EQ(dictionary->entries().size(), added);

    form().snippetBox()->setChecked(true);
    type("sig", "Best,");
    // setPlainText leaves the cursor at the start; without this move the new line would land
    // before "Best,".
    form().snippetText()->moveCursor(QTextCursor::End);
    QTest::keyClick(form().snippetText(), Qt::Key_Return);
    // In the editor Return belongs to the text: the entry count stays and the line break is found
    // in the form.
    EXPECT_EQ(dictionary->entries().size(), added);
    EXPECT_EQ(form().written(), "Best,\n");
}

TEST_F(DictionaryPaneTest, SnippetSwapsInTheEditorKeepingTheText) {
    type("sig", "Best regards");
    EXPECT_TRUE(form().writtenField()->isVisibleTo(pane.get()));
    EXPECT_FALSE(form().snippetEditor()->isVisibleTo(pane.get()));

    form().snippetBox()->click();
    EXPECT_FALSE(form().writtenField()->isVisibleTo(pane.get()));
    EXPECT_TRUE(form().snippetEditor()->isVisibleTo(pane.get()));
    EXPECT_EQ(form().snippetEditor()->height(), 64);
    EXPECT_EQ(form().snippetText()->toPlainText(), "Best regards");

    // The text gains a second line before the switch back to the one-line field. The line break
    // has to survive that mode, so the third click must show both lines in the editor again.
    form().snippetText()->appendPlainText("Anna");
    form().snippetBox()->click();
    EXPECT_TRUE(form().writtenField()->isVisibleTo(pane.get()));
    EXPECT_EQ(form().written(), "Best regards\nAnna");
    form().snippetBox()->click();
    EXPECT_EQ(form().snippetText()->toPlainText(), "Best regards\nAnna");
}

TEST_F(DictionaryPaneTest, AnAddedEntryEmptiesTheTextsAndARefusedOneKeepsThem) {
    form().snippetBox()->setChecked(true);
    type("sig", "Best,\nAnna");
    form().addButton()->click();
    EXPECT_EQ(entry("sig").written, "Best,\nAnna");
    EXPECT_TRUE(entry("sig").isSnippet);
    EXPECT_EQ(form().spoken(), "");
    EXPECT_EQ(form().written(), "");
    EXPECT_EQ(form().snippetText()->toPlainText(), "");
    // Adding clears the two texts but not the box, so several snippets can be entered in a row.
    EXPECT_TRUE(form().snippetBox()->isChecked());

    // Empty lines count for the button, but an ordinary entry's text is trimmed of them, and
    // the dictionary refuses it: nothing is lost.
    form().snippetText()->setPlainText("\n");
    form().spokenField()->setText("hello ");
    // The line break was put into the editor while the box was checked. Unchecking it now carries
    // the text over to an ordinary entry, which is the kind that gets trimmed.
    form().snippetBox()->setChecked(false);
    // With a disabled button the click below would do nothing, and the kept text would prove
    // nothing about a refusal.
    ASSERT_TRUE(form().addButton()->isEnabled());
    form().addButton()->click();
    EXPECT_EQ(dictionary->entries().size(), 1);
    // The text is kept exactly as typed, with its trailing space, and not in a trimmed form.
    EXPECT_EQ(form().spokenField()->text(), "hello ");
    EXPECT_EQ(form().written(), "\n");
    EXPECT_FALSE(form().snippetBox()->isChecked());
}

TEST_F(DictionaryPaneTest, ASaveThatFailsIsToldUnderTheFormUntilOneWorks) {
    EXPECT_FALSE(pane->saveProblem()->isVisibleTo(pane.get()));
    {
        // Limits the size of files while it is in scope, so saving a list that now holds an entry
        // fails. The end of the block lifts the limit, and the next add can be saved.
        const testenv::FileSizeLimit fullDisk(2);
        type("vesk", "Vesk");
        form().addButton()->click();
        // Added all the same: it is in the list, and the form is ready for the next entry.
        EXPECT_EQ(spokenForms(), QStringList{"vesk"});
        EXPECT_EQ(form().spoken(), "");
        EXPECT_TRUE(pane->saveProblem()->isVisibleTo(pane.get()));
        // Only the start is compared, because the reason after it can differ between systems.
        EXPECT_TRUE(pane->saveProblem()->text().startsWith("The dictionary could not be saved: "))
            << pane->saveProblem()->text().toStdString();
    }
    type("beta", "Beta");
    form().addButton()->click();
    // A save that works takes the message away without any other action by the user.
    EXPECT_FALSE(pane->saveProblem()->isVisibleTo(pane.get()));
}

TEST_F(DictionaryPaneTest, TheEmptyCardSaysWhetherTheSearchFoundNothing) {
    EmptyCard* empty = pane->list()->emptyCard();
    EXPECT_TRUE(empty->isVisibleTo(pane.get()));
    EXPECT_EQ(empty->text(), "No entries yet.");
    pane->searchField()->setText("kub");
    // The card quotes the search text. It does so even though the dictionary has no entries at
    // all: a search in progress decides the wording.
    EXPECT_EQ(empty->text(), "Nothing matches “kub”.");
    pane->searchField()->clear();
    EXPECT_EQ(empty->text(), "No entries yet.");

    dictionary->add("kubernetes", "Kubernetes", false);
    // The search is empty again at this point, so the new entry shows and the card gives way to
    // it.
    EXPECT_FALSE(empty->isVisibleTo(pane.get()));
    pane->searchField()->setText("zzz");
    EXPECT_TRUE(empty->isVisibleTo(pane.get()));
    EXPECT_EQ(empty->text(), "Nothing matches “zzz”.");
    EXPECT_TRUE(pane->list()->rows().isEmpty());
    // Capitals in the search still find "kubernetes", so matching ignores case.
    pane->searchField()->setText("KUB");
    EXPECT_EQ(spokenForms(), QStringList{"kubernetes"});
}

TEST_F(DictionaryPaneTest, RowsFollowTheDictionaryOrderStarsAndDeletes) {
    dictionary->add("zeta", "Zeta", false);
    dictionary->add("Alpha", "alpha", false);
    dictionary->add("beta", "Beta", false);
    // Changes made through the dictionary (another window) show at once.
    EXPECT_EQ(spokenForms(), (QStringList{"Alpha", "beta", "zeta"}));

    // The entries were added as zeta, Alpha, beta, so the order checked above is alphabetical and
    // not the order of adding. This pointer is kept to see below whether the row outlives a
    // reordering.
    EntryRow* zeta = row("zeta");
    EXPECT_EQ(zeta->starSymbol(), "star");
    zeta->starButton()->click();
    EXPECT_TRUE(entry("zeta").starred);
    // Starred entries come first, and the rest stays alphabetical behind them.
    EXPECT_EQ(spokenForms(), (QStringList{"zeta", "Alpha", "beta"}));
    // The same row, now starred in the accent colour.
    EXPECT_EQ(row("zeta"), zeta);
    // The row was moved and not built again, so the pointer taken before the click still shows the
    // current state.
    EXPECT_EQ(zeta->starSymbol(), "star.fill");
    EXPECT_EQ(zeta->starColour(), Brand::accentA());
    EXPECT_TRUE(zeta->starButton()->isChecked());

    // A screen reader toggles the star rather than clicking it: the same happens.
    QAccessibleInterface* star = QAccessible::queryAccessibleInterface(row("beta")->starButton());
    // In Qt the toggle action changes the checked state without a clicked() signal, so a star that
    // listened to clicks alone would miss it. The two assertions keep the call below from using a
    // null interface or an action that the button does not offer.
    ASSERT_TRUE(star && star->actionInterface());
    ASSERT_TRUE(star->actionInterface()->actionNames().contains(
        QAccessibleActionInterface::toggleAction()));
    star->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(entry("beta").starred);
    // Stars do not keep the order in which they were given: zeta was starred first, yet beta
    // stands before it, because the starred group is alphabetical too.
    EXPECT_EQ(spokenForms(), (QStringList{"beta", "zeta", "Alpha"}));

    row("Alpha")->deleteButton()->click();
    EXPECT_EQ(spokenForms(), (QStringList{"beta", "zeta"}));
    EXPECT_EQ(dictionary->entries().size(), 2);
}

TEST_F(DictionaryPaneTest, ASnippetShowsAtMostThreeLinesAndAnEntryOne) {
    dictionary->add("sig", "Best regards,\nAnna Lindqvist\nHead of Research\nNordic Labs", true);
    dictionary->add("addr", "Nordic Labs\nStorgatan 1", true);
    dictionary->add("legal",
                    "This message and everything attached to it is confidential and meant for "
                    "the person named above",
                    false);
    // Lets the pending layout happen, so the labels have their real widths before their lines are
    // read.
    QApplication::processEvents();
    const LineLimitedLabel::Lines signature = row("sig")->writtenLabel()->shownLines();
    // The signature has four lines, one more than a snippet may show, so the third ends in an
    // ellipsis and the label reports the cut.
    EXPECT_EQ(signature.lines.size(), 3);
    EXPECT_TRUE(signature.cut);
    EXPECT_TRUE(signature.lines.last().endsWith("…"));
    EXPECT_TRUE(row("sig")->badge()->isVisibleTo(row("sig")));

    const LineLimitedLabel::Lines address = row("addr")->writtenLabel()->shownLines();
    EXPECT_EQ(address.lines, (QStringList{"Nordic Labs", "Storgatan 1"}));
    // Two lines fit within the limit of three, so nothing is cut.
    EXPECT_FALSE(address.cut);

    EntryRow* legal = row("legal");
    // An ordinary entry gets one line, and this text is too long for it at the pane's width. It
    // also carries no badge, unlike the snippet above.
    EXPECT_EQ(legal->writtenLabel()->shownLines().lines.size(), 1);
    EXPECT_TRUE(legal->writtenLabel()->shownLines().cut);
    EXPECT_FALSE(legal->badge()->isVisibleTo(legal));
    // The whole text for screen readers.
    EXPECT_EQ(legal->writtenLabel()->text(), entry("legal").written);
}

TEST_F(DictionaryPaneTest, LinesWrapAtWordsBreakLongWordsAndEndWithAnEllipsisWhenCut) {
    const QFont font = QApplication::font();
    // Measuring with the application's own font makes the width fit whatever font the machine has,
    // so the expected breaks do not depend on a fixed pixel count.
    const QFontMetrics metrics(font);
    // Room for "Storgatan 1, Oslo" and a little more, not for another word.
    const int width = metrics.horizontalAdvance("Storgatan 1, Oslo") + 3;
    struct Case {
        QString text;
        // 0 sets no limit: the case that uses it goes on to a second line and is not cut.
        int maxLines;
        QStringList lines;
        bool cut;
    };
    // Forty letters without a space leave no place to wrap at a word.
    const QString longWord(40, u'x');
    // An empty line between two others counts as a line, unlike those at the ends. In the
    // four-line case the limit of 3 drops "Norway", and the ellipsis joins the last line kept,
    // giving "Oslo…".
    const Case cases[] = {
        {"Storgatan 1", 1, {"Storgatan 1"}, false},
        // Line breaks at the ends take no lines.
        {"\n\nStorgatan 1\n", 3, {"Storgatan 1"}, false},
        {"Nordic Labs\n\nStorgatan 1", 3, {"Nordic Labs", "", "Storgatan 1"}, false},
        {"Nordic Labs\nStorgatan 1\nOslo\nNorway",
         3,
         {"Nordic Labs", "Storgatan 1", "Oslo…"},
         true},
        {"Storgatan 1, Oslo Norway", 0, {"Storgatan 1, Oslo", "Norway"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const LineLimitedLabel::Lines shown =
            LineLimitedLabel::layOut(c.text, font, width, c.maxLines);
        EXPECT_EQ(shown.lines, c.lines);
        EXPECT_EQ(shown.cut, c.cut);
    }
    // A word longer than the line breaks inside, and a cut line never runs past the width.
    const LineLimitedLabel::Lines word = LineLimitedLabel::layOut(longWord, font, width, 0);
    EXPECT_GT(word.lines.size(), 1);
    // Joining the pieces with nothing between them gives the word back, so breaking neither loses
    // a letter nor adds a hyphen.
    EXPECT_EQ(word.lines.join(QString()), longWord);
    const LineLimitedLabel::Lines cut =
        LineLimitedLabel::layOut("Storgatan 1, Oslo Norway", font, width, 1);
    EXPECT_TRUE(cut.cut);
    EXPECT_TRUE(cut.lines.first().endsWith("…"));
    // "Storgatan 1, Oslo" leaves only 3 pixels spare, so the ellipsis has to be counted in the
    // width and not simply put after a full line.
    EXPECT_LE(metrics.horizontalAdvance(cut.lines.first()), width);
}

TEST_F(DictionaryPaneTest, ShowingTheSectionAgainStartsWithAnEmptyFormAndSearch) {
    dictionary->add("vesk", "Vesk", false);
    form().snippetBox()->setChecked(true);
    type("sig", "Best,");
    pane->searchField()->setText("zzz");
    // Hiding and showing the pane is what leaving the section and coming back amounts to here.
    pane->hide();
    pane->show();
    EXPECT_EQ(form().spoken(), "");
    EXPECT_EQ(form().written(), "");
    EXPECT_FALSE(form().snippetBox()->isChecked());
    EXPECT_TRUE(form().writtenField()->isVisibleTo(pane.get()));
    EXPECT_EQ(pane->searchField()->text(), "");
    // The saved entry is back in view because the search was cleared. "sig" was typed but not
    // added, so it is gone.
    EXPECT_EQ(spokenForms(), QStringList{"vesk"});
}

TEST_F(DictionaryPaneTest, ControlsAreNamedForScreenReadersAndTabbedInReadingOrder) {
    dictionary->add("beta", "Beta", false);
    dictionary->add("alpha", "Alpha", false);
    EntryRow* alpha = row("alpha");
    EntryRow* beta = row("beta");

    EXPECT_EQ(form().spokenField()->accessibleName(), "You say…");
    EXPECT_EQ(form().writtenField()->accessibleName(), "Vesk writes…");
    // The editor and the one-line field share a name: they fill the same role, and just one of
    // them shows at a time.
    EXPECT_EQ(form().snippetText()->accessibleName(), "Vesk writes…");
    EXPECT_EQ(pane->searchField()->accessibleName(), "Search");
    EXPECT_EQ(alpha->starButton()->toolTip(), "Keep at the top");
    // The accessible name includes the spoken form, so a screen reader can tell the same button
    // apart from row to row, while the tooltip stays short.
    EXPECT_EQ(alpha->starButton()->accessibleName(), "Keep “alpha” at the top");
    EXPECT_EQ(alpha->deleteButton()->toolTip(), "Delete");
    EXPECT_EQ(alpha->deleteButton()->accessibleName(), "Delete “alpha”");

    // Tab order: the form, the search, then each row as shown (beta was made first).
    const QList<QWidget*> expected = {
        form().spokenField(),  form().writtenField(), form().snippetBox(),
        form().addButton(),    pane->searchField(),   alpha->starButton(),
        alpha->deleteButton(), beta->starButton(),    beta->deleteButton()};
    QList<QWidget*> order;
    QWidget* w = form().spokenField();
    // The focus chain is a ring, so the walk needs a limit of its own: with a control missing it
    // would otherwise go round for ever. It stops as soon as enough controls are found.
    for (int step = 0; step < 200 && order.size() < expected.size(); ++step) {
        // Hidden widgets stay in the chain, the snippet editor among them, so they are passed over
        // here.
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(pane.get()))
            order << w;
        w = w->nextInFocusChain();
    }
    EXPECT_EQ(order, expected);

    // Deleting with the keyboard leaves the focus on the row that takes the deleted one's place,
    // and on the search once no row is left.
    alpha->deleteButton()->setFocus();
    alpha->deleteButton()->click();
    // Asks the pane for its focus widget and not the application, so the answer does not depend on
    // the test window being active.
    EXPECT_EQ(pane->focusWidget(), beta->deleteButton());
    beta->deleteButton()->click();
    EXPECT_EQ(pane->focusWidget(), pane->searchField());
}

} // namespace
} // namespace vesk
