#include "ui/dictionary/DictionaryPane.h"

#include "dictionary/WordDictionary.h"
#include "ui/dictionary/AddForm.h"
#include "ui/dictionary/EntryList.h"
#include "ui/style/FramedField.h"
#include "ui/style/Style.h"
#include "ui/style/WheelGuard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

namespace vesk {

namespace {

constexpr int kDictionaryColumnWidth = 720;

} // namespace

DictionaryPane::DictionaryPane(WordDictionary& dictionary, QWidget* parent)
    : QWidget(parent), dictionary_(dictionary), form_(new AddForm(dictionary)),
      saveProblem_(Style::label(QString(), 12, QFont::Normal, Style::Tone::danger)),
      search_(new QLineEdit), list_(new EntryList(dictionary)), scroll_(new QScrollArea) {
    // Transparent: the Hub draws the pane background.
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(34, 34, 34, 28);
    auto* holder = new QWidget(this);
    holder->setMaximumWidth(kDictionaryColumnWidth);
    outer->addWidget(holder, 1);
    outer->addStretch(0);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    auto* header = new QVBoxLayout;
    header->setSpacing(5);
    header->addWidget(
        Style::label(tr("Dictionary"), 28, QFont::Bold, Style::Tone::primary, holder));
    header->addWidget(Style::label(tr("Teach Vesk the names and terms it keeps missing. Add a "
                                      "snippet to expand a short phrase into a whole block."),
                                   13, QFont::Normal, Style::Tone::secondary, holder));
    column->addLayout(header);

    form_->setParent(holder);
    column->addWidget(form_);
    saveProblem_->setParent(holder);
    column->addWidget(saveProblem_);

    search_->setPlaceholderText(tr("Search"));
    search_->setAccessibleName(search_->placeholderText());
    auto* searchFrame = new FramedField(search_, holder);
    searchFrame->setFixedWidth(260);
    searchFrame->setMinimumHeight(28);
    column->addWidget(searchFrame, 0, Qt::AlignLeading);

    scroll_->setParent(holder);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);
    // The scroll area only moves the rows: Tab goes straight to them.
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->setWidget(list_);
    // The scroll area fills the widget it holds; the rows lie on the pane's background.
    list_->setAutoFillBackground(false);
    column->addWidget(scroll_, 1);
    // Scrolling the rows never changes a control that passes under the pointer.
    WheelGuard::install(scroll_);

    setTabOrder(form_->addButton(), search_);
    list_->setFocusFallback(search_);
    connect(search_, &QLineEdit::textChanged, list_, &EntryList::setQuery);
    connect(&dictionary, &WordDictionary::changed, this, &DictionaryPane::showSaveProblem);
    showSaveProblem();
}

// The sentence is filled in even when there is no problem, with nothing in place of %1, but the
// label is hidden then.
void DictionaryPane::showSaveProblem() {
    const QString problem = dictionary_.saveProblem();
    saveProblem_->setText(
        tr("The dictionary could not be saved: %1. Your changes are kept until Vesk quits.")
            .arg(problem));
    saveProblem_->setVisible(!problem.isEmpty());
}

void DictionaryPane::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Shown again after another section (or the window was closed): a fresh form and search.
    // A window coming back from being minimised keeps them.
    if (!event->spontaneous()) {
        form_->reset();
        // Emits textChanged if there was text, which is how the list drops its old query.
        search_->clear();
    }
}

} // namespace vesk
