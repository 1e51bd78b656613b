// The item list's mass update of the columns set as text or picked from a list, as a user does it:
// rows selected in the list opened from the Catalogue menu, a cell of the column right-clicked,
// "Mass update" chosen in the pop-up, the value typed or picked in its dialog and confirmed; the
// selected items, and only they, carry the value in the database afterwards.
#include "CatItemEditFixture.h"
#include "ValueDialogSteps.h"

#include "core/ui/kvButtons.h"
#include "forms/dialogs/kvInputDlg.h"

#include <functional>
#include <QMenu>
#include <QTimer>

using namespace catitemtest;

namespace {

using TStep = assetstest::TValueDialogStep;

class CatItemMassUpdate : public CatItemEditFixture {
protected:
    kv::TkvGridDBTableView* View() const { return m_list->RootLevel()->View; }

    int RowOf(const QString& ACode) const {
        kv::TkvGridDBTableView* view = View();
        kvgrid::GridColumn* code = view->GetColumnByFieldName(QStringLiteral("catUserCode"));
        for (int row = 0; code && row < view->rowCount(); ++row)
            if (view->cellText(row, code) == ACode) return row;
        return -1;
    }

    // Clicks the first item's row, walks right with the arrow key to the column of AField, and
    // Ctrl+clicks the other items' cells there; the cell of the last item is returned.
    QPoint SelectInColumn(const QStringList& ACodes, const QString& AField) {
        kv::TkvGridDBTableView* view = View();
        kvgrid::GridColumn* column = view->GetColumnByFieldName(AField);
        EXPECT_NE(column, nullptr) << AField.toStdString();
        if (!column) return QPoint();
        EXPECT_TRUE(ClickRow(ACodes.first(), false));
        for (int step = 0; step < view->columnCount() && view->focusedColumn() != column; ++step)
            QTest::keyClick(view, Qt::Key_Right);
        EXPECT_EQ(view->focusedColumn(), column) << AField.toStdString();
        QPoint cell;
        for (const QString& code : ACodes.mid(1)) {
            const int row = RowOf(code);
            EXPECT_GE(row, 0) << code.toStdString();
            cell = view->cellRect(row, column).center();
            QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier, cell);
        }
        QTest::qWait(20);
        return cell;
    }

    // Selects the items, right-clicks the column's cell of the last one (the mouse there) and
    // chooses "Mass update"; AStep works in the dialog.
    void MassUpdate(const QStringList& ACodes, const QString& AField, TStep AStep) {
        const QPoint cell = SelectInColumn(ACodes, AField);
        kv::TkvGridDBTableView* view = View();
        QTest::mouseMove(view->viewport(), cell);
        QTest::mouseClick(view->viewport(), Qt::RightButton, {}, cell);
        QMenu* menu = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr; },
            2000));
        QAction* entry = nullptr;
        for (QAction* action : menu->actions())
            if (action->objectName() == QStringLiteral("actMassUpdate")) entry = action;
        ASSERT_NE(entry, nullptr) << AField.toStdString();
        ASSERT_TRUE(entry->isVisible() && entry->isEnabled()) << AField.toStdString();
        m_asked = 0;
        m_pending = assetstest::WhenValueDialogShown(std::move(AStep), &m_asked);
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
        QTest::qWait(30);
        if (m_pending) m_pending->deleteLater();
    }

    // Types AText into the dialog's box, a shot of it, then OK.
    static TStep Type(const QString& AText, const QString& AShot) {
        return [AText, AShot](kv::TfrmComboSel* d) {
            QLineEdit* edit = d->Editor()->findChild<QLineEdit*>();
            ASSERT_NE(edit, nullptr);
            QTest::mouseClick(edit, Qt::LeftButton);
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(edit, AText);
            shelltest::Screenshot(d, AShot);
            QTest::mouseClick(d->OkButton(), Qt::LeftButton);
        };
    }

    // Drops the dialog's list down, walks to the row showing AText (an empty text: the empty row),
    // a shot of it, then OK.
    static TStep Pick(const QString& AText, const QString& AShot) {
        return [AText, AShot](kv::TfrmComboSel* d) {
            assetstest::PickInValueList(d, AText, AShot);
            shelltest::Screenshot(d, AShot);
            QTest::mouseClick(d->OkButton(), Qt::LeftButton);
        };
    }

    static TStep CancelDialog() {
        return [](kv::TfrmComboSel* d) { QTest::mouseClick(d->CancelButton(), Qt::LeftButton); };
    }

    // A column of the item as text.
    static QString Stored(const QString& ACode, const QString& AColumn) {
        return Sql(QStringLiteral("SELECT COALESCE(CAST(%1 AS varchar(200)),'<null>') FROM CatalogueItem "
                                  "WHERE catUserCode=%2")
                       .arg(AColumn, Quoted(ACode)));
    }

    int m_asked = 0;
    QPointer<QTimer> m_pending;
};

TEST_F(CatItemMassUpdate, EachColumnWritesTheValueIntoTheSelectedItemsOnly) {
    const int lang = kv::App()->GetLangID();
    // The values offered in the lists, as their rows show them.
    const QString typeShortcut = Sql(
        QStringLiteral("SELECT TOP 1 lntShortCut FROM CatItemUserType INNER JOIN _LangText ON "
                       "ciutLangTextId=lntObjectID WHERE lnt_obtID=106 AND lnt_lngID=%1 ORDER BY lntShortCut")
            .arg(lang));
    const QString typeKey =
        Sql(QStringLiteral(
                "SELECT ciutId FROM CatItemUserType INNER JOIN _LangText ON ciutLangTextId=lntObjectID "
                "WHERE lnt_obtID=106 AND lnt_lngID=%1 AND lntShortCut=%2")
                .arg(lang)
                .arg(Quoted(typeShortcut)));
    ASSERT_FALSE(typeKey.isEmpty()) << "the demo plant has item types";
    // A unit the items do not have yet.
    const QString unitKey = Sql(QStringLiteral(
        "SELECT MAX(uomId) FROM UOM WHERE uomId NOT IN(SELECT catDefault_uomId FROM CatalogueItem "
        "WHERE catUserCode IN('CAT0000002','CAT0000003') AND catDefault_uomId IS NOT NULL)"));
    const QString unitShortcut = Sql(QStringLiteral("SELECT lntShortCut FROM UOM INNER JOIN _LangText ON "
                                                    "uomLangTextId=lntObjectID WHERE lnt_obtID=109 AND "
                                                    "lnt_lngID=%1 AND uomId=%2")
                                         .arg(lang)
                                         .arg(unitKey));
    ASSERT_FALSE(unitShortcut.isEmpty());
    const QString groupKey =
        Sql(QStringLiteral(
                "SELECT lntObjectID FROM _LangText WHERE lnt_obtID=108 AND lntShortText='Group 1.2' AND "
                "lnt_lngID=%1")
                .arg(lang));
    ASSERT_FALSE(groupKey.isEmpty());
    struct TCase {
        const char* Name;
        const char* Field;  // the list's column
        const char* Column; // the item's column it writes
        TStep Step;
        QString Written; // what the selected items hold afterwards (as text)
        bool Changed;    // false: the items hold what they held before
    };
    const QString note = QStringLiteral("Checked by O'Neil; -- kept");
    const TCase cases[] = {
        {"a category typed", "catCategory", "catCategory",
         Type(QStringLiteral("B2"), QStringLiteral("TfrmCatItemViewer_mass_update_category")),
         QStringLiteral("B2"), true},
        {"a category with a quote", "catCategory", "catCategory",
         Type(QStringLiteral("X' OR '1"), QStringLiteral("TfrmCatItemViewer_mass_update_quote")),
         QStringLiteral("X' OR '1"), true},
        {"a note typed", "catNote", "catNote",
         Type(note, QStringLiteral("TfrmCatItemViewer_mass_update_note")), note, true},
        {"a note cancelled", "catNote", "catNote", CancelDialog(), QString(), false},
        {"the repair flag typed", "catRepas", "catRepas",
         Type(QStringLiteral("1"), QStringLiteral("TfrmCatItemViewer_mass_update_repas")),
         QStringLiteral("1"), true},
        {"an item type picked", "catDefault_ciutLook", "cat_ciutId",
         Pick(typeShortcut, QStringLiteral("TfrmCatItemViewer_mass_update_type")), typeKey, true},
        {"a unit picked", "catDefault_uomLook", "catDefault_uomId",
         Pick(unitShortcut, QStringLiteral("TfrmCatItemViewer_mass_update_unit")), unitKey, true},
        {"a group picked", "cat_catgLook", "cat_catgId",
         Pick(QStringLiteral("Group 1\\Group 1.2"), QStringLiteral("TfrmCatItemViewer_mass_update_group")),
         groupKey, true},
        {"the empty group row", "cat_catgLook", "cat_catgId",
         Pick(QString(), QStringLiteral("TfrmCatItemViewer_mass_update_no_group")), QStringLiteral("<null>"),
         true},
        {"a unit choice cancelled", "catDefault_uomLook", "catDefault_uomId", CancelDialog(), QString(),
         false},
    };
    const QStringList selected = {QStringLiteral("CAT0000002"), QStringLiteral("CAT0000003")};
    const QString other = QStringLiteral("CAT0000001");
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString column = QLatin1String(c.Column);
        const QStringList before = {Stored(selected[0], column), Stored(selected[1], column)};
        const QString otherBefore = Stored(other, column);
        ASSERT_NE(OpenList(1), nullptr);
        m_prompts->texts.clear();
        MassUpdate(selected, QLatin1String(c.Field), c.Step);
        EXPECT_EQ(m_asked, 1) << "the dialog asked for the value";
        EXPECT_TRUE(m_prompts->texts.isEmpty()) << Prompts().toStdString();
        const QStringList after = {Stored(selected[0], column), Stored(selected[1], column)};
        const QStringList expected = c.Changed ? QStringList{c.Written, c.Written} : before;
        EXPECT_EQ(after, expected);
        EXPECT_EQ(Stored(other, column), otherBefore) << "an item not selected keeps its value";
        // The list shows a typed category at once.
        if (c.Changed && QLatin1String(c.Field) == QLatin1String("catCategory")) {
            const int row = RowOf(selected[0]);
            ASSERT_GE(row, 0);
            EXPECT_EQ(View()->cellText(row, View()->GetColumnByFieldName(QStringLiteral("catCategory"))),
                      c.Written);
        }
    }
    Shot(QStringLiteral("TfrmCatItemViewer_after_mass_update"));
}

} // namespace
