#pragma once

// The catalogue imports from workbooks: the import list a form shows, filled from one workbook
// after another, its checks, and its save. Reading a workbook adds all of its rows or none; the
// save writes all of the new rows in one transaction or none.

#include "platform/ResultSet.h"
#include "platform/WorkbookReader.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

enum class ImportKind { Persons, Gx, Goods, GoodsGx };

// One column of an import list, in the order of the grid and the template.
struct ImportColumn {
    // Text is read without the blanks around it; SortNumber is a number rounded to a whole one.
    enum class Reading { Text, Int, Float, LookedUp, Mnemonic, SortNumber };
    QString field;
    QString title;
    int sheetColumn = 0;   // 1-based position in the workbook; 0 for none
    Reading reading = Reading::Text;
};
const std::vector<ImportColumn>& ImportColumns(ImportKind kind);

struct ImportReadOutcome {
    int added = 0;
    int duplicates = 0;      // codes already in the list (from this workbook or an earlier one)
    QStringList duplicateRows;   // each skipped row as its code and sheet row: "P01（工作表第5行）"
    int stopRow = 0;         // the sheet row with an empty code that ended the reading; 0: none
    int rowsLeftUnread = 0;  // filled rows below stopRow
};

struct ImportSaveOutcome {
    int written = 0;
    int existing = 0;        // codes (route lines) already in the database, left as they are
    bool withoutPrice = false;   // route lines written without a price
};

// What the user should hear after a workbook was read, beyond the rows now in the list: the rows
// below an empty code left unread, and the duplicates skipped ("另有 N 行编码重复，未读入：…").
// Empty when every row was read.
QString ImportReadNotice(const ImportReadOutcome& outcome);

// Called with the rows done so far while the list is saved.
using ImportProgress = std::function<void(int done, int total)>;

class ImportList {
public:
    // Loads the reference lists (departments, categories, or products and steps in use).
    explicit ImportList(ImportKind kind);

    ImportKind kind() const { return kind_; }
    int rowCount() const { return int(rows_.size()); }
    // The list as the grid shows it: the fields of ImportColumns.
    ResultSet rows() const;

    // Appends the rows of a workbook's first sheet (row 1 holds titles): reading stops at the first
    // empty code, a code already in the list is skipped, texts lose the blanks around them as the
    // entry dialogs drop them. A cell that cannot be read as its column needs, or a number the
    // record's rules refuse, refuses the whole workbook with the list row and the sheet row it
    // would have taken: "<workbook>：第3行（工作表第5行）年龄不能为负数", nothing added.
    ImportReadOutcome appendSheet(const WorkbookSheet& sheet, const QString& workbookName);
    void clear();

    // The first failing row's message with its list row and sheet row ("第3行（工作表第5行）部门错误";
    // the workbook is named too once the list holds rows of several), or empty when every row
    // passes. After the name and reference checks, each row goes through the rules of its record.
    QString firstProblem() const;

    // Checks again inside the write transaction, against the departments, categories, products and
    // steps in use at that moment, then writes the rows whose code is new (route lines that are
    // new), all in one transaction; a failing check is a Refusal and nothing is written.
    ImportSaveOutcome save(const ImportProgress& progress = {}) const;

private:
    struct Reference {
        QHash<QString, QString> names;   // code (key form) -> name, entries in use
        QHash<QString, QString> codes;   // key form -> code as stored
        QSet<QString> parents;           // codes with sub-entries (all of them, stopped ones too)
    };

    static QString keyOf(const std::vector<QVariant>& row, int keyIndex, int secondKeyIndex);
    static void loadReferences(ImportKind kind, Reference& primary, Reference& secondary);
    QString problemAt(const Reference& primary, const Reference& secondary) const;
    // "第3行（工作表第5行）" for the list row i.
    QString rowLabel(size_t i) const;

    ImportKind kind_;
    Reference primary_;     // departments, categories, or products
    Reference secondary_;   // steps (routes only)
    std::vector<std::vector<QVariant>> rows_;
    std::vector<int> sheetRows_;   // for each list row: its row on the sheet it came from
    std::vector<QString> rowKeys_; // for each list row: its code (pair) as codes are compared
    std::vector<int> books_;       // for each list row: its workbook in bookNames_
    QStringList bookNames_;
    QSet<QString> keys_;
};

// How codes are compared: blanks trimmed, letters without regard to case.
QString ImportCodeKey(const QString& code);
