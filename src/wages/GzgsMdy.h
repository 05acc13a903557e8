#pragma once

#include "kit/EntryDialog.h"
#include "services/Gzxm.h"
#include "store/WageRecords.h"

#include <QList>
#include <QString>

class ClientDataSet;
class QButtonGroup;
class QComboBox;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

// "[f01]基本工资": how an item is offered in the item choice and the name list.
QString GzItemEntryText(const QString& code, const QString& name);

// "计算公式": writes a formula and its condition for a wage item, with operator buttons and a list
// of names to insert. The formula is checked before it is stored, so that a typo is caught now
// and not at month end.
class TfrmGzgsMdy : public TEntryDialog {
    Q_OBJECT
public:
    explicit TfrmGzgsMdy(QWidget* owner = nullptr);

    // Add mode: "添加公式"; the saved formula is appended to the list.
    void AppendTo(ClientDataSet* list);
    // Change mode: "修改工资项目", holding the formula's xh.
    void Change(ClientDataSet* list, const TGzgs& formula);

    // 0 while the formula is worked on, 1 for the condition.
    int EditOption() const;
    void SetEditOption(int option);

    void btn1Click(const QString& caption);
    void btnAddClick();
    void btnClearClick();
    void btnYesClick() { SaveEntry(); }

protected:
    bool CheckEntry() override;
    void StoreEntry() override;
    void UpdateList() override;

    // Enter on an editing option moves on like everywhere else instead of choosing it again.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void loadItems();
    QLineEdit* workedOn() const;
    void appendToWorkedOn(const QString& text);
    TGzgs entry() const;

    int xh_ = 0;       // change mode: the formula's key
    TGzgs stored_;     // as stored, for the list
    QString storedName_;
    QList<GzItemName> items_;   // the wage items in order, for the item choice and the descriptions

    QLabel* Label1 = nullptr;
    QComboBox* cboGzxm = nullptr;
    QGroupBox* rgOption = nullptr;
    QButtonGroup* optionGroup_ = nullptr;
    QRadioButton* rbGs = nullptr;
    QRadioButton* rbCon = nullptr;
    QLabel* lblGs = nullptr;
    QLineEdit* edtGs = nullptr;
    QLabel* lblCon = nullptr;
    QLineEdit* edtCon = nullptr;
    QLabel* Label4 = nullptr;
    QListWidget* lstSrc = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnClear = nullptr;
    QPushButton* btnYes = nullptr;
    QPushButton* btnCancel = nullptr;
};
