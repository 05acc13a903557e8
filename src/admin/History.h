#pragma once

#include "kit/ListForm.h"

class DayRangeFilter;
class LookupField;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "变更记录": who changed which record, from what to what, and when. Filtered by whole days,
// operator, kind of record and text in the record's key or label; or, opened from a list, the
// whole history of one record. Read only; "导出" writes the grid to .xls or .xlsx.
class TfrmHistory : public TListForm {
    Q_OBJECT
public:
    explicit TfrmHistory(QWidget* owner = nullptr);

    void FormCreate() override;
    // Nothing is read before the first "查询" (or a record's history).
    void FormShow() override {}

    void btnQueryClick();
    void btnExportClick();
    void edtOperButtonClick();
    // Every line of one record, whatever the days chosen.
    void ShowRecord(const QString& kind, const QString& key, const QString& label);

protected:
    ResultSet LoadRows() override;
    void RunEditor(int) override {}
    void DeleteRecord(int) override {}
    void keyPressEvent(QKeyEvent* event) override;
    // The whole value of an elided cell as its tool tip.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DayRangeFilter* days_ = nullptr;
    LookupField* edtOper = nullptr;
    QComboBox* cboKind = nullptr;
    QLineEdit* edtText = nullptr;
    QPushButton* btnQuery = nullptr;
    QPushButton* btnExport = nullptr;
    QLabel* lblRecord = nullptr;
    QString recordKey_;   // the one record shown, empty for the filter
};
