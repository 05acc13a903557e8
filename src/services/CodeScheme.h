#pragma once

// Hierarchical codes of departments, goods categories and step categories: a code is a run of
// fixed-width segments, one per level, and its parent is the code without its last segment.
// Lengths count the bytes of the GBK text (a Chinese character counts 2).

#include <QString>

#include <array>

// Element 0: number of levels; elements 1..6: width of each level's segment. Seven zeros when not
// loaded. A level count above 6 counts as 6 (there are only six widths), below 0 as 0; a negative
// width counts as 0.
using CodeSteps = std::array<int, 7>;

// The steps of a code kind's row; throws when the kind is missing or the read fails.
CodeSteps ReadCodeSteps(const QString& codeno);

// The input mask hint: per level its width in asterisks followed by one blank ("** ** ** ").
QString CodeStepLabel(const CodeSteps& steps);

int CodeByteLength(const QString& code);                                 // GBK bytes
int CodeLevel(const QString& code, const CodeSteps& steps);              // 1..levels, 0 for none
// Length only: characters are not inspected, and whether the parent exists is the caller's test.
bool IsValidCode(const QString& code, const CodeSteps& steps);
// Empty for level 1, for an empty code and for a length that matches no level.
QString ParentCode(const QString& code, const CodeSteps& steps);

// Reference texts "[" + code + "]" + name.
QString CodeCaption(const QString& code, const QString& name);
QString CodeOfCaption(const QString& text);   // between the leading "[" and the first "]", else empty
QString NameOfCaption(const QString& text);   // after the first "]", else empty

