/*
 * Takes four pictures of the Hub's Dictionary section, then repeats them with a font 1.4 times as
 * large. DictionaryWorld puts a WordDictionary on a file in a temporary folder and a Hub over it.
 * The first picture has a world to itself; the other three share one, which moves from the entries
 * to the snippet editor to a search without results. Each change is followed by HubWorld::settle
 * before the picture is written, so that the layout has caught up.
 */
#include "HubWorld.h"
#include "ShotWriter.h"
#include "Shots.h"

#include "dictionary/WordDictionary.h"
#include "ui/dictionary/AddForm.h"
#include "ui/dictionary/DictionaryPane.h"
#include "ui/hub/HubView.h"
#include "ui/hub/HubWindow.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace vesk {

namespace {

// The Hub on its Dictionary section, over a dictionary of its own.
struct DictionaryWorld {
    // The order matters: the file is written and closed before the dictionary is built on its
    // path, and the Hub comes last, since its pane factory dereferences the dictionary when the
    // section is shown.
    DictionaryWorld() {
        // An empty array: a dictionary without the two entries a new one starts with.
        QFile file(world.folder.filePath(QStringLiteral("dictionary.json")));
        if (file.open(QIODevice::WriteOnly))
            file.write("[]");
        file.close();
        dictionary = std::make_unique<WordDictionary>(file.fileName());
        hub = std::make_unique<HubWindowController>(
            *world.state, *world.prefs, *world.watch, [this](HubSection section) -> QWidget* {
                return section == HubSection::dictionary ? new DictionaryPane(*dictionary)
                                                         : nullptr;
            });
        hub->show(HubSection::dictionary);
        world.languages.finishScan();
        HubWorld::settle();
    }

    // Valid only while the Dictionary section is the current one: for another kind of pane the
    // cast gives null, which is dereferenced here.
    DictionaryPane& pane() { return *qobject_cast<DictionaryPane*>(hub->view()->currentPane()); }

    void addEntries() {
        dictionary->add(QStringLiteral("vesk"), QStringLiteral("Vesk"), false);
        dictionary->add(QStringLiteral("cooper netties"), QStringLiteral("Kubernetes"), false);
        dictionary->add(QStringLiteral("sig"),
                        QStringLiteral("Best regards,\nAnna Lindqvist\nHead of Research, Nordic "
                                       "Labs\n+47 22 33 44 55"),
                        true);
        dictionary->add(QStringLiteral("legal note"),
                        QStringLiteral("This message and everything attached to it is "
                                       "confidential and meant only for the person named above."),
                        false);
        dictionary->add(QStringLiteral("a rather long spoken phrase that wraps"),
                        QStringLiteral("Wrapped"), false);
        dictionary->add(QStringLiteral("addr"), QStringLiteral("Storgatan 1\n0155 Oslo"), true);
        // Held in a list of its own, so that starring an entry, which changes the dictionary, does
        // not disturb the loop.
        const QList<DictionaryEntry> entries = dictionary->entries();
        for (const DictionaryEntry& entry : entries)
            if (entry.spoken == QLatin1String("vesk") || entry.spoken == QLatin1String("sig"))
                dictionary->toggleStar(entry);
    }

    // Members are destroyed in reverse order: the Hub goes first, then the dictionary its pane was
    // given, and last the world with its folder.
    HubWorld world;
    std::unique_ptr<WordDictionary> dictionary;
    std::unique_ptr<HubWindowController> hub;
};

void renderAtFontSize(ShotWriter& writer, const QString& suffix) {
    {
        DictionaryWorld world;
        writer.write(QStringLiteral("dictionary-empty") + suffix, *world.hub->window());
    }
    {
        DictionaryWorld world;
        world.addEntries();
        HubWorld::settle();
        writer.write(QStringLiteral("dictionary-entries") + suffix, *world.hub->window());

        AddForm& form = *world.pane().form();
        form.spokenField()->setText(QStringLiteral("thanks"));
        form.writtenField()->setText(QStringLiteral("Thank you for your time,"));
        form.snippetBox()->setChecked(true);
        // appendPlainText starts a new paragraph, so the name lands on its own line below any text
        // already in the field.
        form.snippetText()->appendPlainText(QStringLiteral("Anna"));
        form.snippetText()->setFocus();
        HubWorld::settle();
        writer.write(QStringLiteral("dictionary-snippet-editor") + suffix, *world.hub->window());

        // The same window serves the next picture, so the form is reset before the search is
        // typed.
        form.reset();
        world.pane().searchField()->setText(QStringLiteral("zebra crossing"));
        HubWorld::settle();
        writer.write(QStringLiteral("dictionary-no-match") + suffix, *world.hub->window());
    }
}

} // namespace

// The Dictionary pane: empty, with entries (two starred, snippets of several lines, texts too
// long for their lines), the snippet editor open, and a search that finds nothing; at the
// desktop's font and at a larger one.
void renderDictionaryShots(ShotWriter& writer) {
    renderAtFontSize(writer, QString());
    const QFont normal = QApplication::font();
    QFont large = normal;
    large.setPointSizeF(normal.pointSizeF() * 1.4);
    QApplication::setFont(large);
    renderAtFontSize(writer, QStringLiteral("-large-font"));
    // The font belongs to the whole application; without this, pictures taken later in the same
    // run would come out large as well.
    QApplication::setFont(normal);
}

} // namespace vesk
