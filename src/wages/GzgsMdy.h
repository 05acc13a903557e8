#pragma once

#include "shell/ModalBase.h"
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

struct GzItemName {
    QString code;
    QString name;
};

// The readable form of a formula or condition stored beside it: every name that is an item code
// becomes the item's name, JJe becomes "计件金额" and SJe "计时金额"; everything else stays. Whole
// names only, in one pass, so f10 never eats into f100 and a name that happens to contain a code
// is not rewritten again.
QString GzgsDescription(const QString& text, const QList<GzItemName>& items);

// "[f01]基本工资": how an item is offered in the item choice and the name list.
QString GzItemEntryText(const QString& code, const QString& name);

// "计算公式": writes a formula and its condition for a wage item, with operator buttons and a list
// of names to insert. The formula is checked before it is stored, so that a typo is caught now
// and not at month end.
class TfrmGzgsMdy : public TfrmModalBase {
    Q_OBJECT
public:
    explicit TfrmGzgsMdy(QWidget* owner = nullptr);

    // Add mode: "添加公式"; the saved formula is appended to the list.
    void AppendTo(ClientDataSet* list);
    // Change mode: "修改公式", holding the formula's xh.
    void Change(ClientDataSet* list, const TGzgs& formula);

    bool IsAddMode() const { return addMode_; }
    // 0 while the formula is worked on, 1 for the condition.
    int EditOption() const;
    void SetEditOption(int option);

    void btn1Click(const QString& caption);
    void btnAddClick();
    void btnClearClick();
    void btnYesClick();

protected:
    // Enter on an editing option moves on like everywhere else instead of choosing it again.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void loadItems();
    QLineEdit* workedOn() const;
    void appendToWorkedOn(const QString& text);
    void mirrorInList(const TGzgs& formula, const QString& xmname);

    bool addMode_ = true;
    int xh_ = 0;   // change mode: the formula's key
    ClientDataSet* list_ = nullptr;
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
