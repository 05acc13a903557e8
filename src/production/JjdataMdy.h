#pragma once

// The piece-work editors: one record of work by order, by product, by step or of time wage, for
// one worker or (all but time wage) shared by several. One family on the entry-dialog base: the
// kind decides the fields, the lookups, the price source and the checks.
//
// - Add mode keeps taking records until "取消(&C)"; each save is already in the list's dataset.
//   The ticked "锁定" boxes keep their fields for the next record.
// - Change mode loads the list's row and closes after one save.
// - By order the remaining quantity of the order line is shown; a quantity past it is refused
//   unless "OVERGO" allows it. After a save the figure shown goes down by what was saved, so
//   continuous entry stays within the line. The service checks the stored records again.
// - "PRICE" "0" makes the price read-only.

#include "kit/EntryDialog.h"
#include "platform/ResultSet.h"
#include "store/WorkRecords.h"

#include <QVariantMap>

#include <optional>

class ClientDataSet;
class LookupField;
class QCheckBox;
class QDateEdit;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class TJjWorkers;

enum class JjKind { Order, Product, Step, Time };

class TfrmJjdataMdy : public TEntryDialog {
    Q_OBJECT
public:
    // Opens on the list's dataset: add mode (row ignored) or change mode for the list's row.
    void Start(ClientDataSet* list, EditMode mode, int row = -1);

    JjKind kind() const { return kind_; }
    bool shared() const { return shared_; }

    void btnSaveClick() { SaveEntry(); }
    void btnCloseClick() { reject(); }

protected:
    TfrmJjdataMdy(JjKind kind, bool shared, QWidget* owner);

    bool CheckEntry() override;
    void StoreEntry() override;
    void UpdateList() override;
    void ClearField(QWidget* field) override;

private:
    void buildFields();
    void buildLayout();
    void addRow(QGridLayout* grid, int row, const QString& caption, QWidget* field, QWidget* beside = nullptr);
    void connectFields();
    void loadRow(int row);
    void applyPriceParam();

    // Handlers, in the order the user meets the fields.
    void edtPsNoChanged();
    void edtOrderNoChanged();
    void edtSpNoChanged();
    void edtGxNoChanged();
    void recomputeAmount();

    // Step sources of each kind.
    std::optional<QVariantMap> pickStep(QWidget* owner, const QString& text);
    ResultSet searchStep(const QString& text);
    bool stepNeedsOrder() const;
    bool stepNeedsProduct() const;
    bool refuseStepWithoutSource();

    void clearEmployee();
    void clearOrder();
    void clearProduct();
    void clearStep();
    void setNotSl(double value);

    double price() const;
    double quantity() const;
    double amount() const;
    double previousQuantity() const;
    TJjdata entry() const;
    QString kindCaption() const;

    const JjKind kind_;
    const bool shared_;
    int row_ = -1;             // change mode: the list's row
    TJjdata loaded_;           // change mode: the record as the list had it
    TJjdata stored_;           // the last record stored, for the list
    double notSl_ = 0;         // remaining quantity of the order line
    double je_ = 0;            // the amount shown
    bool loading_ = false;     // a record is being put into the fields: the amount stays as stored

    QDateEdit* edtDt = nullptr;
    LookupField* edtPsNo = nullptr;
    QLineEdit* edtPsName = nullptr;
    LookupField* edtOrderNo = nullptr;
    QLineEdit* edtDjno = nullptr;
    LookupField* edtSpNo = nullptr;
    QLineEdit* edtSpName = nullptr;
    LookupField* edtGxNo = nullptr;
    QLineEdit* edtGxName = nullptr;
    QLineEdit* edtXNo = nullptr;
    QLineEdit* edtUnit = nullptr;
    QLineEdit* edtPrice = nullptr;
    QLineEdit* edtNotSl = nullptr;
    QLineEdit* edtSl = nullptr;
    QLineEdit* edtJe = nullptr;
    QLineEdit* edtMm = nullptr;
    QCheckBox* chkPs = nullptr;
    QCheckBox* chkOrderNo = nullptr;
    QCheckBox* chkSp = nullptr;
    QCheckBox* chkGx = nullptr;
    TJjWorkers* workers = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnClose = nullptr;
};

// Single worker.
class TfrmJjdataMdyDj : public TfrmJjdataMdy {
    Q_OBJECT
public:
    explicit TfrmJjdataMdyDj(QWidget* owner = nullptr) : TfrmJjdataMdy(JjKind::Order, false, owner) {}
};
class TfrmJjdataMdySp : public TfrmJjdataMdy {
    Q_OBJECT
public:
    explicit TfrmJjdataMdySp(QWidget* owner = nullptr) : TfrmJjdataMdy(JjKind::Product, false, owner) {}
};
class TfrmJjdataMdyGx : public TfrmJjdataMdy {
    Q_OBJECT
public:
    explicit TfrmJjdataMdyGx(QWidget* owner = nullptr) : TfrmJjdataMdy(JjKind::Step, false, owner) {}
};
class TfrmJjdataMdyTm : public TfrmJjdataMdy {
    Q_OBJECT
public:
    explicit TfrmJjdataMdyTm(QWidget* owner = nullptr) : TfrmJjdataMdy(JjKind::Time, false, owner) {}
};

// Several workers sharing the amount.
class TfrmJjdataMdyDj2 : public TfrmJjdataMdy {
    Q_OBJECT
public:
    explicit TfrmJjdataMdyDj2(QWidget* owner = nullptr) : TfrmJjdataMdy(JjKind::Order, true, owner) {}
};
class TfrmJjdataMdySp2 : public TfrmJjdataMdy {
    Q_OBJECT
public:
    explicit TfrmJjdataMdySp2(QWidget* owner = nullptr) : TfrmJjdataMdy(JjKind::Product, true, owner) {}
};
class TfrmJjdataMdyGx2 : public TfrmJjdataMdy {
    Q_OBJECT
public:
    explicit TfrmJjdataMdyGx2(QWidget* owner = nullptr) : TfrmJjdataMdy(JjKind::Step, true, owner) {}
};
