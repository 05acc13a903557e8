#pragma once

// One picker for the three category trees: shows the categories in use and returns a leaf.

#include "kit/ChangeWatch.h"
#include "platform/ResultSet.h"
#include "services/CodeScheme.h"
#include "kit/NodePicker.h"

#include <QVariantMap>

#include <functional>
#include <optional>

// What differs between the three kinds.
struct TreePickerKind {
    QString caption;
    QString groupCaption;
    QString rootCaption;
    QString codeKind;      // the code scheme's row in codes
    QString codeColumn;    // columns of the list rows
    QString nameColumn;
    std::function<ResultSet()> listInUse;
};

class TTreePicker : public TNodePicker {
    Q_OBJECT
public:
    TTreePicker(TreePickerKind kind, QWidget* owner);

    // The category the caller holds: the picker opens with it selected and the tree expanded down
    // to it. An empty or unknown code opens on the first category.
    void SetCurrentNo(const QString& code) { currentNo_ = code; }

    void FormShow() override;

    // Only a leaf is chosen: on a node with children the first child is selected instead. With
    // an empty catalogue the root is the leaf, and the choice is empty: nothing chosen.
    void btnOkClick() override;

    QString SelectedNo() const { return selectedNo_; }
    QString SelectedName() const { return selectedName_; }
    // "[code]name" of the choice, for the caller's field; empty when nothing was chosen.
    QString SelectedText() const;

    // The kinds of record the tree shows: a change announced while it is open rebuilds it on
    // the same node.
    void WatchChanges(RecordKinds kinds);

private:
    void rebuild(const QString& code);

    TreePickerKind kind_;
    CodeSteps steps_{};
    QString currentNo_;
    QString selectedNo_;
    QString selectedName_;
};

// Runs the picker for a category field: it opens on the category the field holds (owner, when it is
// a LookupField) and yields the chosen leaf as {codeField, nameField}; nothing when cancelled or
// when the catalogue is empty.
std::optional<QVariantMap> PickCategory(TTreePicker& picker, QWidget* owner, const QString& codeField,
                                        const QString& nameField);
