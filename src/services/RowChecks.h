#pragma once

// Checks and small helpers shared by the catalogue services: what a write must find before it
// goes ahead, and how its values are stored and logged. A failed check is a Refusal: nothing was
// written.

#include <QString>

class Query;
struct EntryProblem;

// Runs the query; true when it returns a row.
bool AnyRow(Query& query);
// After an update or delete by key: "对象不存在" when it touched no row.
void RequireRowTouched(const Query& query);
// "编码不能为空" for an empty (or blank) code.
void RequireCode(const QString& code);
// "编码已存在" when table.field already holds code (compared without regard to case).
void RequireCodeFree(const QString& table, const QString& field, const QString& code);
// True when a renamed code really is another code, not the same one in other letter case.
bool IsOtherCode(const QString& oldCode, const QString& newCode);
// For the log: the code, or "old 改为 new" when an update changed it.
QString CodeChangeText(const QString& oldCode, const QString& newCode);
// Import lists: "第" + n + "行无编码" for an empty code in the n-th row (counted from 1).
void RequireImportCode(const QString& code, int rowNumber);
// Import lists: the n-th row's broken rule as "第" + n + "行" + its text.
void RequireImportRow(const EntryProblem& problem, int rowNumber);
// Stop flags are 0 (in use) or 1 (stopped): "状态值无效" for anything else.
void RequireStateFlag(int state);
