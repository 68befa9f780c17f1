#pragma once

#include <QAccessibleWidget>
#include <QComboBox>
#include <vector>

namespace vesk {

// The pop-up list of a ChoicePicker. A class of its own so that its accessible interface below
// is the one the accessibility bus sees.
class PickerComboBox : public QComboBox {
    Q_OBJECT
  public:
    using QComboBox::QComboBox;

    // Makes the entry at `index` the chosen one, as a click on it does.
    void choose(int index);
};

// The picker as assistive technology sees it: a combo box whose entries are its children, each
// with a "Press" action that chooses it (the way GTK offers its combo boxes), since the
// accessibility bridge of this Qt has no selection interface to choose with. "Press" on the
// combo box opens its list, as Qt's own does.
class PickerAccessible : public QAccessibleWidget {
  public:
    explicit PickerAccessible(PickerComboBox* combo);
    ~PickerAccessible() override;

    // The factory for QAccessible::installFactory.
    static QAccessibleInterface* create(const QString& className, QObject* object);

    QString text(QAccessible::Text t) const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString& actionName) const override;

  private:
    class Entry;
    PickerComboBox* combo() const;
    // The entries' interfaces, made again when the list changed its length.
    void sync() const;

    // Registered with the accessibility cache, which may delete them first at exit: they are
    // deleted by their ids.
    mutable std::vector<std::pair<Entry*, QAccessible::Id>> entries_;
};

} // namespace vesk
