#pragma once

// Codes (employee, product, step, category, wage item...) compare as the database compares its
// code columns: ASCII letters without regard to case, every other character exactly. The file's
// columns are COLLATE NOCASE and the server's citext under the "C" collation, and both fold A-Z
// only, so "Ä" and "ä" are two codes there and must be two codes here as well.

#include <QString>

// The code with A-Z turned into a-z: equal keys are codes the database takes as one.
QString CodeKey(const QString& code);
bool SameCode(const QString& a, const QString& b);
