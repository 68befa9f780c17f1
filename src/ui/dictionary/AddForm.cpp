/*
 * Lets the user enter a spoken and a written text and adds the pair to the dictionary, as a plain
 * entry or a snippet. Two editors share the written side, one visible at a time, and the check box
 * swaps them. Their change signals keep spoken_ and written_ current; those copies feed both the
 * button's state and add(). Clicking the button and pressing Return both end in add(), which
 * clears the form only when the dictionary accepts the entry.
 */
#include "ui/dictionary/AddForm.h"

#include "dictionary/Trim.h"
#include "dictionary/WordDictionary.h"
#include "ui/dictionary/SnippetEditor.h"
#include "ui/style/FramedField.h"
#include "ui/style/Style.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace vesk {

namespace {

constexpr int kFieldHeight = 28;

QLineEdit* lineField(const QString& placeholder) {
    auto* field = new QLineEdit;
    field->setPlaceholderText(placeholder);
    // Screen readers name a field by its placeholder, as a sighted user does.
    field->setAccessibleName(placeholder);
    return field;
}

FramedField* framed(QLineEdit* field, QWidget* parent) {
    auto* frame = new FramedField(field, parent);
    frame->setMinimumHeight(kFieldHeight);
    return frame;
}

} // namespace

// Members are initialised in the order the class declares them, so each field must be declared
// ahead of the frame that wraps it.
AddForm::AddForm(WordDictionary& dictionary, QWidget* parent)
    : QWidget(parent), dictionary_(dictionary), spokenField_(lineField(tr("You say…"))),
      spokenFrame_(framed(spokenField_, this)), writtenField_(lineField(tr("Vesk writes…"))),
      writtenFrame_(framed(writtenField_, this)), snippetEditor_(new SnippetEditor(this)),
      snippetBox_(new QCheckBox(tr("Snippet"), this)), addButton_(Style::button(tr("Add"), this)) {
    spokenFrame_->setFixedWidth(180);
    snippetText()->setPlaceholderText(writtenField_->placeholderText());
    snippetText()->setAccessibleName(writtenField_->placeholderText());
    // Matches the unchecked box; from here on showWrittenEditor() keeps the two in step.
    snippetEditor_->hide();
    snippetBox_->setMinimumHeight(kFieldHeight);
    // Drawn as the default button: Return adds (see keyPressEvent).
    addButton_->setDefault(true);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(spokenFrame_, 0, Qt::AlignTop);
    row->addWidget(writtenFrame_, 1, Qt::AlignTop);
    row->addWidget(snippetEditor_, 1, Qt::AlignTop);
    row->addWidget(snippetBox_, 0, Qt::AlignTop);
    row->addWidget(addButton_, 0, Qt::AlignTop);

    // The chain includes both written editors. Tab passes over the hidden one, so the order holds
    // in either mode.
    setTabOrder(spokenField_, writtenField_);
    setTabOrder(writtenField_, snippetText());
    setTabOrder(snippetText(), snippetBox_);
    setTabOrder(snippetBox_, addButton_);

    connect(spokenField_, &QLineEdit::textChanged, this, [this](const QString& text) {
        spoken_ = text;
        updateAddButton();
    });
    // textChanged, not textEdited: a screen reader's or another program's edits count too.
    connect(writtenField_, &QLineEdit::textChanged, this, &AddForm::setWritten);
    connect(snippetText(), &QPlainTextEdit::textChanged, this,
            [this] { setWritten(snippetText()->toPlainText()); });
    connect(snippetBox_, &QCheckBox::toggled, this, &AddForm::showWrittenEditor);
    connect(addButton_, &QPushButton::clicked, this, &AddForm::add);
    updateAddButton();
}

bool AddForm::isSnippet() const {
    return snippetBox_->isChecked();
}

QPlainTextEdit* AddForm::snippetText() const {
    return snippetEditor_->editor();
}

bool AddForm::canAdd(const QString& spoken, const QString& written) {
    // Trimming serves this test alone: add() passes the texts to the dictionary as typed.
    return !trimSpacesAndTabs(spoken).isEmpty() && !trimSpacesAndTabs(written).isEmpty();
}

bool AddForm::add() {
    // A refused entry leaves the fields untouched, so the user can correct it.
    if (!dictionary_.add(spoken_, written_, isSnippet()))
        return false;
    // Read before clearing, because empty fields disable the button, and a disabled widget loses
    // the focus. If the focus was outside the form, it is left there.
    const bool typing = isAncestorOf(window()->focusWidget());
    // Clearing emits textChanged, which also empties spoken_ and written_ and disables the button.
    // The snippet box keeps its state for the next entry, unlike in reset().
    spokenField_->clear();
    writtenField_->clear();
    snippetText()->clear();
    // Ready for the next entry.
    if (typing)
        spokenField_->setFocus(Qt::OtherFocusReason);
    return true;
}

void AddForm::reset() {
    spokenField_->clear();
    writtenField_->clear();
    snippetText()->clear();
    snippetBox_->setChecked(false);
}

void AddForm::keyPressEvent(QKeyEvent* event) {
    // Fields, the check box and the button pass Return on; the snippet editor keeps it for a
    // new line.
    const bool isReturn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter on the numeric keypad carries KeypadModifier, so that bit is masked out and the key
    // adds as Return does. Ctrl+Return, or Return with the button disabled, goes on to the base
    // class.
    if (isReturn && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
        addButton_->isEnabled()) {
        add();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void AddForm::setWritten(const QString& written) {
    written_ = written;
    updateAddButton();
}

void AddForm::showWrittenEditor() {
    const bool snippet = isSnippet();
    // The text typed so far moves over to the editor that takes the field's place.
    {
        // written_ is the source of the copy, so the editors stay silent while they are filled.
        // Otherwise their textChanged would call setWritten() in the middle of the move.
        const QSignalBlocker blockLine(writtenField_);
        const QSignalBlocker blockEditor(snippetText());
        if (snippet)
            snippetText()->setPlainText(written_);
        else
            writtenField_->setText(written_);
    }
    // Visibility changes after the copy, so the editor that appears already holds the text.
    writtenFrame_->setVisible(!snippet);
    snippetEditor_->setVisible(snippet);
}

void AddForm::updateAddButton() {
    addButton_->setEnabled(canAdd(spoken_, written_));
}

} // namespace vesk
