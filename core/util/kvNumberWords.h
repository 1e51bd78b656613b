#pragma once
// Amounts in words for printed documents: seven languages chosen by locale id
// (1033 English, 1029 Czech, 1038 Hungarian, 1045 Polish, 1058 Ukrainian,
// 1049 Russian, 1031 German), Russian roubles and kopecks, and a Czech number
// written as one word.
//
// Word forms come from form lists "n=word;n=word;...": the word for a value v is
// the first item whose n is at least v. The form selector of a number word is the
// scale of its triplet: 0 units, 1 thousands, 2 millions, -1 hundredths.
#include <QString>

namespace kv {

// The word for Index (0 ... 99) in the form for Form; empty for 0 unless Force,
// and for an unknown language.
QString NumberWordForm(int index, int form, int lcid, bool force);
// The word for Hundreds * 100 (1 ... 9).
QString HundredsWord(int hundreds, int lcid);
// "thousand" (Scale 1) or "million" (Scale 2) in the form that goes with Number
// (0 ... 999); empty for 0.
QString ScaleWord(int number, int scale, int lcid);
// The amount in words with its unit and sub-unit names, first letter upper case.
// The amount's magnitude is written; amounts from 10^9 on (10^15 digit by digit)
// are out of range and raise kvp::Exception.
QString AmountInWords(int lcid, const QString& separator, const QString& unitName, double amount,
                      const QString& subUnitName, bool digitByDigit);
// "рубль"/"рубля"/"рублей" (or the kopeck forms) that go with Value.
QString RoubleWordForm(int value, bool kopeck);
// A Russian amount in roubles and kopecks.
QString RoubleAmountInWords(const QString& separator, double amount);
// 1 ... 999 999 999 as one Czech word ("dvamiliony"); empty outside that range.
QString NumberToCzechWords(int number);

} // namespace kv
