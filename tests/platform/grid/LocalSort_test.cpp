// The local sort of a large list (keys made and parts sorted on several threads), and the ranked
// sort grouping uses, give the order a plain stable sort comparing through the locale gives: ties
// in record order, Nulls first.
#include "platform/grid/LocalSort.h"

#include <gtest/gtest.h>
#include <numeric>
#include <QCollator>
#include <QDateTime>
#include <QLocale>

namespace {

QVector<int> ReferenceOrder(const QList<kvgrid::LocalSortKey>& AKeys, int ACount) {
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    QVector<int> order(ACount);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        for (const kvgrid::LocalSortKey& k : AKeys) {
            int c = kvgrid::compareSortValues(k.values[a], k.values[b], collator);
            if (k.descending) c = -c;
            if (c != 0) return c < 0;
        }
        return false;
    });
    return order;
}

TEST(LocalSort, ALargeListSortsAsAPlainStableSortDoes) {
    const QLocale saved;
    const int rows = 50000;
    // Few distinct texts (many ties) in several cases and with accents, Nulls among them, and a
    // second key of numbers with ties of its own.
    const QStringList words = {u"Ventil"_qs, u"ventil"_qs,  u"Čerpadlo"_qs, u"cerpadlo"_qs, u"Šroub"_qs,
                               u"šroub"_qs,  u"chladič"_qs, u"hřídel"_qs,   u"Ložisko"_qs,  u"ložisko-2"_qs};
    kvgrid::LocalSortKey text, number;
    for (int r = 0; r < rows; ++r) {
        const int pick = (r * 7919) % 23;
        text.values.append(pick < 2 ? QVariant() : QVariant(words[pick % words.size()]));
        number.values.append(pick == 3 ? QVariant() : QVariant((r * 31) % 5));
    }
    struct Case {
        QLocale locale;
        bool textDescending, numberDescending;
    };
    const QList<Case> cases = {{QLocale(QLocale::English, QLocale::UnitedStates), false, false},
                               {QLocale(QLocale::Czech, QLocale::CzechRepublic), true, false},
                               {QLocale(QLocale::Czech, QLocale::CzechRepublic), false, true},
                               {QLocale::c(), false, false}};
    for (const Case& c : cases) {
        QLocale::setDefault(c.locale);
        text.descending = c.textDescending;
        number.descending = c.numberDescending;
        const QList<kvgrid::LocalSortKey> keys = {text, number};
        const QVector<int> reference = ReferenceOrder(keys, rows);
        EXPECT_EQ(kvgrid::localSortOrder(keys, rows), reference) << c.locale.name().toStdString();
        EXPECT_EQ(kvgrid::rankedSortOrder(keys, rows), reference)
            << "ranked " << c.locale.name().toStdString();
    }
    QLocale::setDefault(saved);
}

// Codes as users write them (mixed case, accents, numbers inside, empty texts beside Nulls),
// whole numbers and moments, each key alone and with the others, in record counts below and above
// the parallel sort's, in the C locale and two others: the order of the plain stable sort.
TEST(LocalSort, KeysOfOneTypeSortAsTheirValuesCompare) {
    const QLocale saved;
    const QStringList codes = {u"CAT10"_qs, u"cat9"_qs,       u"Cat 10"_qs,      u"CAT010"_qs,
                               u""_qs,      u"čerpadlo 2"_qs, u"Čerpadlo 10"_qs, u"cerpadlo"_qs,
                               u"ÉTAGE"_qs, u"etage"_qs,      u"z-1"_qs,         u"Z_1"_qs};
    for (const int rows : {97, 30011}) {
        kvgrid::LocalSortKey code, number, moment;
        for (int r = 0; r < rows; ++r) {
            const int pick = (r * 7919) % 31;
            code.values.append(pick == 0 ? QVariant() : QVariant(codes[pick % codes.size()]));
            number.values.append(pick == 1 ? QVariant() : QVariant(qint64((r * 37) % 11) - 5));
            moment.values.append(
                pick == 2 ? QVariant() : QVariant(QDateTime(QDate(2026, 1 + r % 12, 1), QTime(r % 3, 0))));
        }
        for (const QLocale& locale :
             {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::Czech)}) {
            QLocale::setDefault(locale);
            for (const bool descending : {false, true}) {
                code.descending = number.descending = moment.descending = descending;
                const QList<QList<kvgrid::LocalSortKey>> keyLists = {
                    {code}, {number}, {moment}, {number, code}, {moment, number, code}};
                for (const QList<kvgrid::LocalSortKey>& keys : keyLists)
                    EXPECT_EQ(kvgrid::localSortOrder(keys, rows), ReferenceOrder(keys, rows))
                        << locale.name().toStdString() << " rows " << rows << " keys " << keys.size()
                        << (descending ? " descending" : "");
            }
        }
    }
    QLocale::setDefault(saved);
}

} // namespace
