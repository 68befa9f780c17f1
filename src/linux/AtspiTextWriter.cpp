#include "linux/AtspiRef.h"

#include "linux/AtspiTextWriter.h"

#include "insert/FieldEdit.h"
#include "linux/AtspiFocus.h"
#include "linux/AtspiToolkit.h"

#include <QHash>

namespace vesk {

namespace {

QHash<QString, QString> attributesOf(AtspiAccessible* object) {
    QHash<QString, QString> attributes;
    GError* error = nullptr;
    GHashTable* table = atspi_accessible_get_attributes(object, &error);
    if (failed(error) || !table)
        return attributes;
    GHashTableIter it;
    gpointer key = nullptr, value = nullptr;
    g_hash_table_iter_init(&it, table);
    while (g_hash_table_iter_next(&it, &key, &value))
        attributes.insert(QString::fromUtf8(static_cast<const char*>(key)),
                          QString::fromUtf8(static_cast<const char*>(value)));
    g_hash_table_unref(table);
    return attributes;
}

QStringList classesOf(const QHash<QString, QString>& attributes) {
    return attributes.value(QStringLiteral("class")).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

bool isPlainTextRole(AtspiRole role) {
    // An entry (search fields and a combo box's own entry are entries), a text view, an
    // editable combo box.
    return role == ATSPI_ROLE_ENTRY || role == ATSPI_ROLE_TEXT || role == ATSPI_ROLE_COMBO_BOX;
}

// The focused object's text and editable-text interfaces, with what the writer must know.
class Field {
  public:
    Field(AtspiAccessible* object, const AtspiToolkit& toolkit)
        : toolkit_(toolkit), text_(atspi_accessible_get_text_iface(object)),
          editable_(atspi_accessible_get_editable_text_iface(object)) {}

    bool readable() const { return bool(text_); }
    bool writable() const { return text_ && editable_; }
    const AtspiToolkit& toolkit() const { return toolkit_; }

    std::optional<QString> read(gint start, gint end) {
        GError* error = nullptr;
        const QString text = takeString(atspi_text_get_text(text_.get(), start, end, &error));
        if (failed(error))
            return std::nullopt;
        return text;
    }
    std::optional<QString> readAll() { return read(0, -1); }
    std::optional<gint> characterCount() {
        GError* error = nullptr;
        const gint count = atspi_text_get_character_count(text_.get(), &error);
        return failed(error) ? std::nullopt : std::optional<gint>(count);
    }
    gint caret() {
        GError* error = nullptr;
        const gint caret = atspi_text_get_caret_offset(text_.get(), &error);
        return failed(error) ? -1 : caret;
    }
    std::optional<FieldSnapshot::Range> selection() {
        GError* error = nullptr;
        const gint count = atspi_text_get_n_selections(text_.get(), &error);
        if (failed(error) || count < 1)
            return std::nullopt;
        AtspiRange* range = atspi_text_get_selection(text_.get(), 0, &error);
        if (failed(error) || !range)
            return std::nullopt;
        const FieldSnapshot::Range result{range->start_offset, range->end_offset};
        g_free(range);
        if (result.start == result.end)
            return std::nullopt;
        return result;
    }

    bool remove(gint start, gint end) {
        if (start == end)
            return true;
        GError* error = nullptr;
        const bool ok = atspi_editable_text_delete_text(editable_.get(), start, end, &error);
        return !failed(error) && ok;
    }
    bool insert(gint at, const QString& text) {
        if (text.isEmpty())
            return true;
        GError* error = nullptr;
        const bool ok = atspi_editable_text_insert_text(
            editable_.get(), at, text.toUtf8().constData(), toolkit_.lengthOf(text), &error);
        return !failed(error) && ok;
    }
    bool setAll(const QString& text) {
        GError* error = nullptr;
        const bool ok = atspi_editable_text_set_text_contents(editable_.get(),
                                                              text.toUtf8().constData(), &error);
        return !failed(error) && ok;
    }
    void placeCaret(gint caret, std::optional<FieldSnapshot::Range> selection = std::nullopt) {
        GError* error = nullptr;
        if (selection)
            atspi_text_set_selection(text_.get(), 0, selection->start, selection->end, &error);
        else
            atspi_text_set_caret_offset(text_.get(), caret, &error);
        g_clear_error(&error);
    }

  private:
    AtspiToolkit toolkit_;
    AtspiRef<AtspiText> text_;
    AtspiRef<AtspiEditableText> editable_;
};

WriteResult notTaken() {
    return WriteResult::failed(QStringLiteral("the field did not take the text as written; it "
                                              "was left as it was"));
}

// Plain text field: its value is known, so a failed write is undone by putting it back.
WriteResult writePlain(Field& field, const FieldSnapshot& before, const FieldEdit& edit) {
    bool sent = field.remove(gint(edit.deleteStart), gint(edit.deleteEnd)) &&
                field.insert(gint(edit.insertAt), edit.text);
    if (!sent) {
        // Some toolkits refuse partial edits but take a whole value.
        sent = field.setAll(*edit.expectedValue);
    }
    if (sent && field.readAll() == edit.expectedValue) {
        field.placeCaret(gint(edit.caretAfter));
        return WriteResult::done();
    }
    if (field.readAll() != before.value)
        field.setAll(before.value);
    field.placeCaret(gint(before.caret), before.selection);
    return notTaken();
}

// Another editable object (a document, a web editor): its selection is replaced; a failed
// write is undone with the same small edits.
WriteResult writeOther(Field& field, const FieldEdit& edit) {
    const gint start = gint(edit.deleteStart);
    const gint end = gint(edit.deleteEnd);
    const std::optional<QString> selected = field.read(start, end);
    const std::optional<gint> countBefore = field.characterCount();
    if (!selected || !countBefore)
        return WriteResult::failed(QStringLiteral("the focused object does not show its text"));
    const gint length = gint(TextOffsets::length(edit.text, field.toolkit().unit));
    const bool removed = field.remove(start, end);
    const bool inserted = removed && field.insert(start, edit.text);
    if (inserted && field.read(start, start + length) == edit.text) {
        field.placeCaret(gint(edit.caretAfter));
        return WriteResult::done();
    }
    // Take out whatever went in, then put the selection back.
    const gint afterRemoval = *countBefore - (removed ? end - start : 0);
    const gint grown = field.characterCount().value_or(afterRemoval) - afterRemoval;
    if (grown > 0)
        field.remove(start, start + grown);
    if (removed)
        field.insert(start, *selected);
    field.placeCaret(start,
                     end > start ? std::optional(FieldSnapshot::Range{start, end}) : std::nullopt);
    return notTaken();
}

// What the writer needs to know of `object` before writing: for a plain text field its whole
// value and what tells a placeholder; nothing when that value cannot be read.
std::optional<FieldSnapshot> snapshotOf(AtspiAccessible* object, AtspiRole role, Field& field) {
    FieldSnapshot snapshot;
    snapshot.plainText = isPlainTextRole(role);
    snapshot.unit = field.toolkit().unit;
    snapshot.caret = field.caret();
    snapshot.selection = field.selection();
    if (!snapshot.plainText)
        return snapshot;
    const std::optional<QString> value = field.readAll();
    if (!value)
        return std::nullopt;
    snapshot.value = *value;
    snapshot.characterCount = field.characterCount();
    const QHash<QString, QString> attributes = attributesOf(object);
    if (attributes.contains(QStringLiteral("placeholder-text")))
        snapshot.placeholder = attributes.value(QStringLiteral("placeholder-text"));
    snapshot.classes = classesOf(attributes);
    GError* error = nullptr;
    if (atspi_accessible_get_child_count(object, &error) == 1 && !failed(error)) {
        AtspiRef<AtspiAccessible> child(atspi_accessible_get_child_at_index(object, 0, &error));
        if (!failed(error) && child)
            snapshot.onlyChildClasses = classesOf(attributesOf(child.get()));
    }
    g_clear_error(&error);
    return snapshot;
}

} // namespace

AtspiTextWriter::AtspiTextWriter(AtspiFocus& focus) : focus_(focus) {
}

QString AtspiTextWriter::textBeforeCaret(qint64 pid) {
    AtspiRef<AtspiAccessible> object(focus_.focusedObject(pid));
    if (!object)
        return {};
    GError* error = nullptr;
    const AtspiRole role = atspi_accessible_get_role(object.get(), &error);
    // Not even the last character of a password is read.
    if (failed(error) || role == ATSPI_ROLE_PASSWORD_TEXT)
        return {};
    Field field(object.get(), AtspiToolkit::of(object.get()));
    if (!field.readable())
        return {};
    const std::optional<FieldSnapshot> snapshot = snapshotOf(object.get(), role, field);
    const std::optional<FieldSnapshot::Range> range =
        snapshot ? FieldEdit::rangeBefore(*snapshot) : std::nullopt;
    if (!range)
        return {};
    return field.read(gint(range->start), gint(range->end)).value_or(QString());
}

bool AtspiTextWriter::focusIsTerminal(qint64 pid) {
    AtspiRef<AtspiAccessible> object(focus_.focusedObject(pid));
    if (!object)
        return false;
    GError* error = nullptr;
    const AtspiRole role = atspi_accessible_get_role(object.get(), &error);
    return !failed(error) && role == ATSPI_ROLE_TERMINAL;
}

WriteResult AtspiTextWriter::write(const QString& text, qint64 pid) {
    AtspiRef<AtspiAccessible> object(focus_.focusedObject(pid));
    if (!object)
        return WriteResult::failed(QStringLiteral("no focused object in the focused window "
                                                  "answers on the accessibility bus"));
    GError* error = nullptr;
    const AtspiRole role = atspi_accessible_get_role(object.get(), &error);
    if (failed(error))
        return WriteResult::failed(QStringLiteral("the focused object does not answer"));
    // A password is never read, so it cannot be checked: it is typed instead.
    if (role == ATSPI_ROLE_PASSWORD_TEXT)
        return WriteResult::failed(QStringLiteral("a password field is not written this way"));
    AtspiStateSet* states = atspi_accessible_get_state_set(object.get());
    const bool editable = states && atspi_state_set_contains(states, ATSPI_STATE_EDITABLE);
    if (states)
        g_object_unref(states);
    if (!editable)
        return WriteResult::failed(QStringLiteral("the focused object does not take text"));

    Field field(object.get(), AtspiToolkit::of(object.get()));
    if (!field.writable())
        return WriteResult::failed(QStringLiteral("the focused object cannot be edited through "
                                                  "the accessibility bus"));

    const std::optional<FieldSnapshot> snapshot = snapshotOf(object.get(), role, field);
    if (!snapshot)
        return WriteResult::failed(QStringLiteral("the field does not show its text"));
    const std::optional<FieldEdit> edit = FieldEdit::plan(*snapshot, text);
    if (!edit)
        return WriteResult::failed(QStringLiteral("the focused object shows no caret"));
    return snapshot->plainText ? writePlain(field, *snapshot, *edit) : writeOther(field, *edit);
}

} // namespace vesk
