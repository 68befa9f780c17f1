/*
 * Presents a PickerComboBox to assistive technology as a combo box with one accessible child for
 * each item. create() makes the interface for the widget; child() and indexOfChild() first run
 * sync(), which fits entries_ to the combo's item count. An entry stores only its position and
 * reads title, selection and enabled state from the combo when asked, so a renamed item needs no
 * new entry. Pressing an entry goes through choose() on the combo, while pressing the combo box
 * itself opens its pop-up.
 */
#include "ui/settings/PickerAccessible.h"

namespace vesk {

void PickerComboBox::choose(int index) {
    if (index < 0 || index >= count())
        return;
    setCurrentIndex(index);
    // QComboBox emits activated only for a user's own choice, so setCurrentIndex() alone would not
    // reach its listeners. It is sent even when the index was already current.
    emit activated(index);
}

// One entry of the list: named by its title, selected when it is the current one.
class PickerAccessible::Entry final : public QAccessibleInterface,
                                      public QAccessibleActionInterface {
  public:
    Entry(PickerAccessible* list, int index) : list_(list), index_(index) {}

    // An entry has no QObject of its own, so it counts as valid just as long as its list does.
    bool isValid() const override { return list_->isValid(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return list_->window(); }
    QAccessibleInterface* parent() const override { return list_; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name ? list_->combo()->itemText(index_) : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override { return list_->rect(); }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.selectable = true;
        state.selected = list_->combo()->currentIndex() == index_;
        state.disabled = !list_->combo()->isEnabled();
        return state;
    }
    // Qt finds the action interface through this cast; without it "Press" would not be offered on
    // the entry.
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& actionName) override {
        // choose() does not look at the enabled state, so it is checked here.
        if (actionName == pressAction() && list_->combo()->isEnabled())
            list_->combo()->choose(index_);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

  private:
    PickerAccessible* list_;
    int index_;
};

PickerAccessible::PickerAccessible(PickerComboBox* combo)
    : QAccessibleWidget(combo, QAccessible::ComboBox) {
}

PickerAccessible::~PickerAccessible() {
    // Only the ids are used: an entry the cache has already deleted leaves a dangling pointer in
    // its pair, and the lookup by id then answers null.
    for (const auto& [entry, id] : entries_) {
        if (QAccessible::accessibleInterface(id))
            QAccessible::deleteAccessibleInterface(id);
    }
}

QAccessibleInterface* PickerAccessible::create(const QString& className, QObject* object) {
    // The name must match the class with its namespace, as Q_OBJECT records it. Null leaves other
    // classes to the other factories.
    if (className == QLatin1String("vesk::PickerComboBox") && object && object->isWidgetType())
        return new PickerAccessible(static_cast<PickerComboBox*>(object));
    return nullptr;
}

PickerComboBox* PickerAccessible::combo() const {
    return static_cast<PickerComboBox*>(widget());
}

QString PickerAccessible::text(QAccessible::Text t) const {
    if (t == QAccessible::Value)
        return combo()->currentText();
    return QAccessibleWidget::text(t);
}

// Works at the end of the vector only, so entries that stay keep their pointers and ids. Going
// from 5 items to 3 deletes positions 4 and 3; going back to 5 makes new ones for 3 and 4.
void PickerAccessible::sync() const {
    const auto wanted = static_cast<std::size_t>(combo()->count());
    while (entries_.size() > wanted) {
        if (QAccessible::accessibleInterface(entries_.back().second))
            QAccessible::deleteAccessibleInterface(entries_.back().second);
        entries_.pop_back();
    }
    while (entries_.size() < wanted) {
        // The size before the append is the new entry's position, which keeps index_ equal to its
        // place in entries_.
        auto* entry = new Entry(const_cast<PickerAccessible*>(this), int(entries_.size()));
        entries_.emplace_back(entry, QAccessible::registerAccessibleInterface(entry));
    }
}

int PickerAccessible::childCount() const {
    return combo()->count();
}

QAccessibleInterface* PickerAccessible::child(int index) const {
    sync();
    if (index < 0 || index >= int(entries_.size()))
        return nullptr;
    return entries_[std::size_t(index)].first;
}

int PickerAccessible::indexOfChild(const QAccessibleInterface* child) const {
    sync();
    // Compares addresses without following `child`, so a foreign pointer simply gives -1.
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].first == child)
            return int(i);
    return -1;
}

QStringList PickerAccessible::actionNames() const {
    return {pressAction()};
}

void PickerAccessible::doAction(const QString& actionName) {
    if (actionName == pressAction() && combo()->isEnabled())
        combo()->showPopup();
}

QStringList PickerAccessible::keyBindingsForAction(const QString&) const {
    return {};
}

} // namespace vesk
