/*
 * Reads the text before the caret and writes new text into the object that has the keyboard focus,
 * over the accessibility bus. Each request looks the focus up afresh and checks the role before
 * any text is read, so password fields are turned away first. The object is then wrapped in a
 * Field, snapshotOf() gathers its state, and FieldEdit works out the range to read or the edit to
 * make. Plain text fields and other editable objects are written by separate routines, but both
 * read the result back and try to restore the old text when it differs.
 */
#include "linux/AtspiTextWriter.h"

#include "insert/FieldEdit.h"
#include "linux/AtspiAccessible.h"
#include "linux/AtspiFocus.h"
#include "linux/AtspiToolkit.h"

#include <QHash>

namespace vesk {

namespace {

// "title  large" gives two classes, as the empty part between the spaces is skipped; a missing
// attribute gives an empty list.
QStringList classesOf(const QHash<QString, QString>& attributes) {
    return attributes.value(QStringLiteral("class")).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Decides how write() proceeds: these roles have their whole value read and compared, others only
// the range around the edit.
bool isPlainTextRole(AtspiRole role) {
    // An entry (search fields and a combo box's own entry are entries), a text view, an
    // editable combo box.
    return role == ATSPI_ROLE_ENTRY || role == ATSPI_ROLE_TEXT || role == ATSPI_ROLE_COMBO_BOX;
}

// The focused object as text to edit, with what the writer must know of its toolkit.
class Field {
  public:
    // The members are initialised in declaration order, and writable_ uses readable_, so readable_
    // must stay declared before it. Writing requires the Text interface too, because every write
    // is checked by reading back.
    explicit Field(AtspiAccessible& object)
        : object_(object), toolkit_(AtspiToolkit::of(object)),
          readable_(object.implements("org.a11y.atspi.Text")),
          writable_(readable_ && object.implements("org.a11y.atspi.EditableText")) {}

    bool readable() const { return readable_; }
    bool writable() const { return writable_; }
    const AtspiToolkit& toolkit() const { return toolkit_; }

    std::optional<QString> read(int start, int end) { return object_.text(start, end); }
    std::optional<QString> readAll() { return read(0, -1); }
    std::optional<int> characterCount() { return object_.characterCount(); }
    // -1 stands for a caret the object did not report.
    int caret() { return object_.caret().value_or(-1); }
    // Only the first selection counts. An empty one, such as 4 to 4, is treated as no selection.
    std::optional<FieldSnapshot::Range> selection() {
        if (object_.selectionCount().value_or(0) < 1)
            return std::nullopt;
        const std::optional<std::pair<int, int>> range = object_.selection(0);
        if (!range || range->first == range->second)
            return std::nullopt;
        return FieldSnapshot::Range{range->first, range->second};
    }

    // An empty range succeeds without a call, so an edit that only inserts does not depend on the
    // toolkit accepting a deletion of nothing.
    bool remove(int start, int end) { return start == end || object_.deleteText(start, end); }
    bool insert(int at, const QString& text) {
        // The length sent is the one the toolkit expects with InsertText, which is asked of
        // toolkit_ and not taken from the QString.
        return text.isEmpty() || object_.insertText(at, text, toolkit_.lengthOf(text));
    }
    bool setAll(const QString& text) { return object_.setTextContents(text); }
    // With a selection, `caret` is not used. The results are ignored: a misplaced caret does not
    // turn a finished write into a failure.
    void placeCaret(int caret, std::optional<FieldSnapshot::Range> selection = std::nullopt) {
        if (selection)
            object_.setSelection(0, selection->start, selection->end);
        else
            object_.setCaret(caret);
    }

  private:
    // A reference only: the accessible must outlive the Field.
    AtspiAccessible& object_;
    AtspiToolkit toolkit_;
    bool readable_;
    bool writable_;
};

WriteResult notTaken() {
    return WriteResult::failed(QStringLiteral("the field did not take the text as written; it "
                                              "was left as it was"));
}

// Plain text field: its value is known, so a failed write is undone by putting it back.
WriteResult writePlain(Field& field, const FieldSnapshot& before, const FieldEdit& edit) {
    // Deletion comes first, and a refused deletion skips the insertion, so insertAt has to be an
    // offset in the text after the deletion.
    bool sent = field.remove(int(edit.deleteStart), int(edit.deleteEnd)) &&
                field.insert(int(edit.insertAt), edit.text);
    // Also covers a deletion that worked followed by a refused insertion, since the whole value is
    // replaced. expectedValue must be set for a plain field, as it is dereferenced here.
    if (!sent) {
        // Some toolkits refuse partial edits but take a whole value.
        sent = field.setAll(*edit.expectedValue);
    }
    // The calls' own success is not enough: the value must read back exactly as planned. A read
    // that fails has no value and so does not match.
    if (sent && field.readAll() == edit.expectedValue) {
        field.placeCaret(int(edit.caretAfter));
        return WriteResult::done();
    }
    // Read again so that an unchanged field is not rewritten. When the read fails, the old value
    // is put back anyway.
    if (field.readAll() != before.value)
        field.setAll(before.value);
    field.placeCaret(int(before.caret), before.selection);
    return notTaken();
}

// Another editable object (a document, a web editor): its selection is replaced; a failed
// write is undone with the same small edits.
WriteResult writeOther(Field& field, const FieldEdit& edit) {
    const int start = int(edit.deleteStart);
    const int end = int(edit.deleteEnd);
    // Fetched before anything is deleted, because the undo needs the text and the count from
    // before the edit.
    const std::optional<QString> selected = field.read(start, end);
    const std::optional<int> countBefore = field.characterCount();
    if (!selected || !countBefore)
        return WriteResult::failed(QStringLiteral("the focused object does not show its text"));
    // Measured in the toolkit's offset unit, since it is added to `start` below: text of length 5
    // written at 5 is read back from 5 to 10.
    const int length = int(TextOffsets::length(edit.text, field.toolkit().unit));
    const bool removed = field.remove(start, end);
    const bool inserted = removed && field.insert(start, edit.text);
    if (inserted && field.read(start, start + length) == edit.text) {
        field.placeCaret(int(edit.caretAfter));
        return WriteResult::done();
    }
    // Take out whatever went in, then put the selection back.
    const int afterRemoval = *countBefore - (removed ? end - start : 0);
    // What is left of the insertion is measured, not assumed. With 20 characters and 5 to 8
    // removed, 17 should remain; a count of 19 means 2 went in, so 5 to 7 is deleted. Without an
    // answer the growth is 0 and nothing is deleted.
    const int grown = field.characterCount().value_or(afterRemoval) - afterRemoval;
    if (grown > 0)
        field.remove(start, start + grown);
    if (removed)
        field.insert(start, *selected);
    // The selection is restored when there was one; otherwise the caret returns to `start`.
    field.placeCaret(start,
                     end > start ? std::optional(FieldSnapshot::Range{start, end}) : std::nullopt);
    return notTaken();
}

// What the writer needs to know of `object` before writing: for a plain text field its whole
// value and what tells a placeholder; nothing when that value cannot be read.
std::optional<FieldSnapshot> snapshotOf(AtspiAccessible& object, AtspiRole role, Field& field) {
    FieldSnapshot snapshot;
    snapshot.plainText = isPlainTextRole(role);
    snapshot.unit = field.toolkit().unit;
    snapshot.caret = field.caret();
    snapshot.selection = field.selection();
    // Other objects may be whole documents, so their value is not fetched; caret, selection and
    // unit are all their snapshot carries.
    if (!snapshot.plainText)
        return snapshot;
    const std::optional<QString> value = field.readAll();
    if (!value)
        return std::nullopt;
    snapshot.value = *value;
    snapshot.characterCount = field.characterCount();
    const QHash<QString, QString> attributes = object.attributes();
    // Set only when the attribute exists, so a field that names no placeholder keeps the
    // snapshot's default.
    if (attributes.contains(QStringLiteral("placeholder-text")))
        snapshot.placeholder = attributes.value(QStringLiteral("placeholder-text"));
    snapshot.classes = classesOf(attributes);
    // An object that does not answer fails this comparison too, and onlyChildClasses then stays as
    // it was.
    if (object.childCount() == 1) {
        if (std::optional<AtspiAccessible> child = object.childAt(0))
            snapshot.onlyChildClasses = classesOf(child->attributes());
    }
    return snapshot;
}

} // namespace

AtspiTextWriter::AtspiTextWriter(AtspiFocus& focus) : focus_(focus) {
}

// Every failure gives an empty string, so callers cannot tell an unreadable field from a caret
// with nothing before it.
QString AtspiTextWriter::textBeforeCaret(qint64 pid) {
    std::optional<AtspiAccessible> object = focus_.focusedObject(pid);
    if (!object)
        return {};
    const std::optional<AtspiRole> role = object->role();
    // Not even the last character of a password is read.
    if (!role || *role == ATSPI_ROLE_PASSWORD_TEXT)
        return {};
    Field field(*object);
    if (!field.readable())
        return {};
    const std::optional<FieldSnapshot> snapshot = snapshotOf(*object, *role, field);
    const std::optional<FieldSnapshot::Range> range =
        snapshot ? FieldEdit::rangeBefore(*snapshot) : std::nullopt;
    if (!range)
        return {};
    return field.read(int(range->start), int(range->end)).value_or(QString());
}

// False as well when nothing has the focus or the role is not answered.
bool AtspiTextWriter::focusIsTerminal(qint64 pid) {
    std::optional<AtspiAccessible> object = focus_.focusedObject(pid);
    return object && object->role() == ATSPI_ROLE_TERMINAL;
}

WriteResult AtspiTextWriter::write(const QString& text, qint64 pid) {
    std::optional<AtspiAccessible> object = focus_.focusedObject(pid);
    if (!object)
        return WriteResult::failed(QStringLiteral("no focused object in the focused window "
                                                  "answers on the accessibility bus"));
    const std::optional<AtspiRole> role = object->role();
    if (!role)
        return WriteResult::failed(QStringLiteral("the focused object does not answer"));
    // A password is never read, so it cannot be checked: it is typed instead.
    if (*role == ATSPI_ROLE_PASSWORD_TEXT)
        return WriteResult::failed(QStringLiteral("a password field is not written this way"));
    // An object that vanished since the role was read also ends here, as its states then hold only
    // defunct.
    if (!object->states().has(ATSPI_STATE_EDITABLE))
        return WriteResult::failed(QStringLiteral("the focused object does not take text"));

    Field field(*object);
    if (!field.writable())
        return WriteResult::failed(QStringLiteral("the focused object cannot be edited through "
                                                  "the accessibility bus"));

    // Taken before any change: it is the basis for the plan and, for a plain field, for the undo.
    const std::optional<FieldSnapshot> snapshot = snapshotOf(*object, *role, field);
    if (!snapshot)
        return WriteResult::failed(QStringLiteral("the field does not show its text"));
    const std::optional<FieldEdit> edit = FieldEdit::plan(*snapshot, text);
    if (!edit)
        return WriteResult::failed(QStringLiteral("the focused object shows no caret"));
    // Only the plain route has a known whole value to compare with and restore, so the same flag
    // that made snapshotOf() read it picks the routine.
    return snapshot->plainText ? writePlain(field, *snapshot, *edit) : writeOther(field, *edit);
}

} // namespace vesk
