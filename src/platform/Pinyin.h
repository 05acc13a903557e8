#pragma once

#include <QString>

// Option bits of GbkToPinyin.
inline constexpr int kPinyinFullSyllables = 1;    // whole syllables instead of initials
inline constexpr int kPinyinUnnumberedA2Mark = 2; // row-A2 codes below 0xA1 give "?"
inline constexpr int kPinyinKeepAll = 4;          // keep every character, not only letters and digits

// The pinyin initials (or syllables) of a text, read from its GBK bytes, upper case, cut to
// maxLen characters. Negative options give empty text.
QString GbkToPinyin(const QString& text, int options, int maxLen);
// The same with the GBK converter asked for every text: the reference GbkToPinyin's table of the
// converter's bytes is held to.
QString GbkToPinyinThroughConverter(const QString& text, int options, int maxLen);

// The mnemonic code stored with names of employees, goods and process steps.
QString MakeHlpCode(const QString& name);
