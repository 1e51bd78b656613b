/*
 * Lets the user tick parameters for one object, give each an order number and store the choice.
 * Load fills the grid and remembers the object's id, so it has to run before a save: SaveClicked
 * writes for that id, inside a transaction, through SaveSelection. Between the two the grid itself
 * holds the state, with the parameter id kept as user data of the tick cell and the order in a
 * spin box.
 */
#include "forms/dialogs/kvSelectParams.h"

#include "core/interfaces/kvCore_Interfaces.h"
#include "core/util/kvFormat.h"
#include "core/util/kvSqlLiterals.h"
#include "core/util/kvWaitCursor.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kv {

namespace {

enum Column { colSelected = 0, colName = 1, colOrder = 2 };

// The numbered places follow the argument list in Load: %0 is the language, %1 the quoted object
// id, %2 and %3 the collation text around the sort caption. The LEFT JOIN keeps parameters the
// object has not chosen, with dspSel 0 and a null order; the inner join drops those without a
// caption in the language.
const QString kLoadSql = QStringLiteral("SELECT P.dspID,L.lntShortText,S.dspoOrder,COALESCE(S.dspSel, 0) AS "
                                        "dspSel FROM _DataSetParams P INNER JOIN "
                                        "_LangText L ON L.lntObjectID=P.dspID LEFT JOIN (SELECT "
                                        "dspo_dspID,dspoOrder,1 AS dspSel FROM _Dsp2Object "
                                        "WHERE dspoObjectID=%1:s AND dspoValid=1) S ON S.dspo_dspID=P.dspID "
                                        "WHERE L.lnt_obtID=25 AND L.lnt_lngID=%0:d "
                                        "AND P.dspValid=1 ORDER BY %2:sL.lntShortText%3:s");
// Counts invalidated rows too, so that choosing a parameter again revives its old row instead of
// adding a second one.
const QString kExistsSql =
    QStringLiteral("SELECT COUNT(*) FROM _Dsp2Object WHERE dspo_dspID=%s AND dspoObjectID=%s");
const QString kRevalidateSql = QStringLiteral(
    "UPDATE _Dsp2Object SET dspoValid=1,dspoOrder=%s,dspoLastUpdated=GETDATE() WHERE dspo_dspID=%s AND "
    "dspoObjectID=%s");
// The readers ask for valid rows: a new row is written valid.
const QString kInsertSql = QStringLiteral(
    "INSERT INTO _Dsp2Object (dspo_dspID,dspoObjectID,dspoOrder,dspoValid,dspoLastUpdated) VALUES "
    "(%s,%s,%s,1,GETDATE())");
const QString kDeleteSql = QStringLiteral("DELETE FROM _Dsp2Object WHERE dspo_dspID=%s AND dspoObjectID=%s");
// Keeps the row but hides it from the join in Load, which asks for dspoValid=1.
const QString kInvalidateSql = QStringLiteral(
    "UPDATE _Dsp2Object SET dspoValid=0,dspoLastUpdated=GETDATE() WHERE dspo_dspID=%s AND dspoObjectID=%s");

} // namespace

TfrmSelectParams::TfrmSelectParams(QWidget* AParent) : TkvModalForm(AParent) {
    setObjectName(QStringLiteral("frmSelectParams"));
    setWindowTitle(QStringLiteral("Select parameters"));
    m_grid = new QTableWidget(0, 3, this);
    m_grid->setObjectName(QStringLiteral("grdParams"));
    m_grid->setHorizontalHeaderLabels(
        {QStringLiteral("Selected"), QStringLiteral("Name"), QStringLiteral("Order")});
    m_grid->horizontalHeader()->setSectionResizeMode(colName, QHeaderView::Stretch);
    m_grid->verticalHeader()->hide();
    auto* save = new QPushButton(QStringLiteral("Save"), this);
    save->setObjectName(QStringLiteral("btnSave"));
    connect(save, &QPushButton::clicked, this, &TfrmSelectParams::SaveClicked);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    layout->addLayout(buttons);
    resize(460, 320);
}

void TfrmSelectParams::Load(const QString& AObjectID) {
    m_objectID = AObjectID;
    // Emptied before the database check, so without a database no rows of an earlier object
    // remain.
    m_grid->setRowCount(0);
    if (!HasDB()) return;
    const int lang = HasApp() ? App()->GetLangID() : 0;
    const QString before = HasApp() ? App()->GetCollateWrapper(false, lang) : QString();
    const QString after = HasApp() ? App()->GetCollateWrapper(true, lang) : QString();
    TkvWaitCursor wait;
    std::unique_ptr<kvdata::DataSet> ds(
        DB()->CreateDataSet(Format(kLoadSql, {lang, VarToQuotedSQL(AObjectID), before, after}), false, true));
    ds->open();
    for (; !ds->eof(); ds->next()) {
        const int row = m_grid->rowCount();
        m_grid->insertRow(row);
        auto* selected = new QTableWidgetItem;
        // Without the editable flag the cell can be ticked but no text typed into it.
        selected->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        selected->setCheckState(ds->field(3)->asInteger() ? Qt::Checked : Qt::Unchecked);
        selected->setData(Qt::UserRole, ds->field(0)->asString());
        m_grid->setItem(row, colSelected, selected);
        auto* name = new QTableWidgetItem(ds->field(1)->asString());
        name->setFlags(Qt::ItemIsEnabled);
        m_grid->setItem(row, colName, name);
        auto* order = new QSpinBox(m_grid);
        // The spin box clamps to this range: a stored 1200 would show, and be saved, as 999.
        order->setRange(0, 999);
        order->setValue(ds->field(2)->isNull() ? 0 : ds->field(2)->asInteger());
        m_grid->setCellWidget(row, colOrder, order);
    }
    if (m_grid->rowCount() > 0) m_grid->setCurrentCell(0, colSelected);
}

// Goes through the unticked rows as well; for a parameter the object never had, their statement
// simply matches nothing. The first statement that fails ends the loop, and false tells
// RunInTransaction that the work did not succeed.
bool TfrmSelectParams::SaveSelection() {
    const QString object = VarToQuotedSQL(m_objectID);
    for (int row = 0; row < m_grid->rowCount(); ++row) {
        const QString param = VarToQuotedSQL(m_grid->item(row, colSelected)->data(Qt::UserRole));
        const bool selected = m_grid->item(row, colSelected)->checkState() == Qt::Checked;
        const QString order =
            QString::number(static_cast<QSpinBox*>(m_grid->cellWidget(row, colOrder))->value());
        QString sql;
        if (selected)
            sql = DB()->QueryBoolean(Format(kExistsSql, {param, object}))
                      ? Format(kRevalidateSql, {order, param, object})
                      : Format(kInsertSql, {param, object, order});
        else
            sql = Format(DB()->GetPhysicalDelete() ? kDeleteSql : kInvalidateSql, {param, object});
        if (!DB()->ExecSQL(sql, false, false)) return false;
    }
    return true;
}

void TfrmSelectParams::SaveClicked() {
    if (!HasDB()) return;
    bool saved = false;
    {
        // The inner block ends the wait cursor before the dialog closes. After a failed save the
        // dialog stays open with the choices intact.
        TkvWaitCursor wait;
        saved = DB()->RunInTransaction([this] { return SaveSelection(); });
    }
    if (saved) accept();
}

} // namespace kv
