// The local sort of a large list (keys made and parts sorted on several threads), and the ranked
// sort grouping uses, give the order a plain stable sort comparing through the locale gives: ties
// in record order, Nulls first.
#include "platform/grid/LocalSort.h"

#include <gtest/gtest.h>
#include <numeric>
#include <QCollator>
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

} // namespace
