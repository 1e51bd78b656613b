/*
 * Fills a combo's drop-down table with the rows of a stored command and hands the key of a chosen
 * row to the host. SetCommand reads the command, its field names and widths from _SqlCommands,
 * builds the columns and then calls Fill; each opening of the drop-down calls Fill again with the
 * master value of that moment. m_fields, the model and the view's header share one logical
 * numbering: m_fields[i] stays the field of column i however the headers are dragged. The column
 * standing first supplies the combo's text, and its field name is kept in the user's ini file
 * between sessions.
 */
#include "forms/toolbar/kvToolBarDocuments.h"

#include "core/interfaces/kvCore_Interfaces.h"
#include "core/interfaces/kvDataInterfaces.h"
#include "core/ui/kvActionProxy.h"
#include "core/util/kvFormat.h"
#include "core/util/kvSqlLiterals.h"
#include "core/util/kvTypes.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"

#include <QHeaderView>
#include <QLabel>
#include <QStandardItemModel>
#include <QTableView>

namespace kv {

namespace {
const QString kListFieldKey = QStringLiteral("DMSListField");
const QString kMasterParam = QStringLiteral("MasterDMSKeyValue");
} // namespace

// The callback runs first because the base class lays out the popup from the rows the model holds
// at that moment.
void TkvDocumentCombo::showPopup() {
    if (BeforeDropDown) BeforeDropDown();
    QComboBox::showPopup();
}

TkvToolBarDocuments::TkvToolBarDocuments(QWidget* AParent, TkvDocumentHost AHost)
    : QObject(AParent), m_host(std::move(AHost)), m_combo(new TkvDocumentCombo(AParent)),
      m_image(new QLabel(AParent)), m_view(new QTableView), m_model(new QStandardItemModel(this)) {
    m_combo->setObjectName(QStringLiteral("cboDocuments"));
    m_combo->setFixedWidth(180);
    m_combo->setFocusPolicy(Qt::ClickFocus);
    m_image->setObjectName(QStringLiteral("imgDocuments"));
    m_image->setProperty(kvImageIndexProperty, 28);
    m_image->setFixedSize(18, 16);
    m_view->setObjectName(QStringLiteral("grdDocumentList"));
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSortingEnabled(false);
    m_view->verticalHeader()->hide();
    m_view->horizontalHeader()->setSectionsMovable(true);
    m_view->setMinimumWidth(402);
    m_combo->setModel(m_model);
    m_combo->setView(m_view); // the combo owns the view now
    m_combo->setCurrentIndex(-1);
    m_combo->BeforeDropDown = [this] { Fill(); };
    connect(m_view->horizontalHeader(), &QHeaderView::sectionMoved, this,
            [this] { FirstVisibleColumnLists(); });
    connect(m_combo, &QComboBox::activated, this, [this](int ARow) {
        // Fill stores the key on every item of a row, so column 0 serves whichever column is
        // listed. A row without a key gives a null id and opens nothing.
        const QVariant id = m_model->item(ARow, 0) ? m_model->item(ARow, 0)->data(Qt::UserRole) : QVariant();
        m_combo->setCurrentIndex(-1);
        if (!id.isNull() && m_host.OpenDocument) m_host.OpenDocument(id);
    });
}

TkvToolBarDocuments::~TkvToolBarDocuments() {
    // If no columns were ever read the field is empty, and the setting remembered earlier is left
    // alone.
    const QString field = ListField();
    if (!field.isEmpty() && App() && Tools())
        Tools()->WriteIniValue(m_host.SettingsSection(), kListFieldKey, field, App()->GetUserIniFile());
}

QString TkvToolBarDocuments::ListField() const {
    return m_fields.value(m_listColumn);
}

void TkvToolBarDocuments::SetListColumn(int AColumn) {
    m_listColumn = AColumn;
    m_combo->setModelColumn(AColumn);
}

void TkvToolBarDocuments::SetCommand(const QString& ACommandID) {
    if (m_dataSet) m_dataSet->close();
    if (ACommandID.trimmed().isEmpty() || !DB()) return;
    QString command, listFields, listWidths;
    try {
        std::unique_ptr<kvdata::DataSet> row(DB()->CreateDataSet(
            Format(QStringLiteral("SELECT * FROM _SqlCommands WHERE sqcID=%s"), {VarToQuotedSQL(ACommandID)}),
            false, true));
        row->open();
        if (!row->eof()) {
            command = row->fieldByName(QStringLiteral("sqcCommand")).asString();
            listFields = row->fieldByName(QStringLiteral("sqcListFields")).asString();
            listWidths = row->fieldByName(QStringLiteral("sqcListWidths")).asString();
            m_keyField = row->fieldByName(QStringLiteral("sqcKeyField")).asString().trimmed();
        }
    } catch (const std::exception&) {
        // The list stays empty; it still shows.
    }
    if (Tools()) command = Tools()->ExpandMacros(command, nullptr, true);
    m_dataSet.reset(DB()->CreateDataSet(QString(), false, true));
    IkvDS* ds = AsDS(m_dataSet.get(), true);
    if (ds) {
        ds->SetSQL(command);
        // This first run serves to learn which columns the query returns, so the master value is
        // plain NULL; Fill puts in the real one.
        ds->SetParam(kMasterParam, QStringLiteral("NULL"));
    }
    m_fields.clear();
    m_model->clear();
    const QStringList names = listFields.split(u';', Qt::SkipEmptyParts);
    // Empty parts are kept so that widths stay in line with the names: with "A;B;C" and "100;;80",
    // B has no readable width and keeps the default, while C still gets 80.
    const QStringList widths = listWidths.split(u';');
    try {
        if (ds) ds->Requery(true, false);
        for (qsizetype i = 0; i < names.size(); ++i) {
            const QString name = names[i].trimmed();
            // A listed field the query does not return gets no column. Columns are therefore
            // numbered by m_fields.size() and widths by i: if B is missing from "A;B;C", C becomes
            // column 1 but takes the third width.
            if (!m_dataSet->findField(name)) continue;
            QString caption =
                Forms() && App() ? Forms()->GetRepositoryItemCaption(name, App()->GetLangID()) : QString();
            if (caption.isEmpty()) caption = name;
            m_model->setHorizontalHeaderItem(int(m_fields.size()), new QStandardItem(caption));
            m_fields << name;
            bool isNumber = false;
            const int width = widths.value(i).trimmed().toInt(&isNumber);
            if (isNumber && width >= 0) m_view->setColumnWidth(int(m_fields.size()) - 1, width);
        }
    } catch (const std::exception&) {
        // As above: a failing list is shown empty.
    }
    const QString remembered = App() && Tools() ? Tools()
                                                      ->ReadIniValue(m_host.SettingsSection(), kListFieldKey,
                                                                     QString(), App()->GetUserIniFile())
                                                      .toString()
                                                : QString();
    int column = 0;
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].compare(remembered, Qt::CaseInsensitive) == 0) column = i;
    // moveSection works with visual places, hence the visualIndex look-up. For column 0 nothing
    // moves and no sectionMoved arrives, so SetListColumn is called explicitly below.
    if (column > 0)
        m_view->horizontalHeader()->moveSection(m_view->horizontalHeader()->visualIndex(column), 0);
    SetListColumn(column);
    Fill();
    emit Shown();
}

void TkvToolBarDocuments::Fill() {
    IkvDS* ds = m_dataSet ? AsDS(m_dataSet.get(), true) : nullptr;
    if (!ds) return;
    try {
        QVariant master = Null();
        if (Tools() && m_host.ParamProvider())
            master = Tools()->GetMacroValue(kMasterParam, m_host.ParamProvider());
        ds->SetParam(kMasterParam, DB()->VarToSQL(master));
        ds->Requery(true, false);
    } catch (const std::exception&) {
        // Leaving before the model is touched keeps the rows of the last successful read.
        return;
    }
    m_model->setRowCount(0);
    if (!m_dataSet->isActive()) return;
    for (m_dataSet->first(); !m_dataSet->eof(); m_dataSet->next()) {
        QList<QStandardItem*> row;
        const kvdata::Field* key = m_dataSet->findField(m_keyField);
        for (const QString& name : std::as_const(m_fields)) {
            auto* item = new QStandardItem(m_dataSet->fieldByName(name).asString());
            if (key) item->setData(key->value(), Qt::UserRole);
            row << item;
        }
        if (!row.isEmpty()) m_model->appendRow(row);
    }
    // A combo selects its first row by itself when an empty model gets rows; this returns it to no
    // choice.
    m_combo->setCurrentIndex(-1);
}

void TkvToolBarDocuments::FirstVisibleColumnLists() {
    // Translates visual place 0 into a logical column: after the third column is dragged to the
    // front this gives 2. It is -1 when there are no columns.
    const int first = m_view->horizontalHeader()->logicalIndex(0);
    if (first >= 0) SetListColumn(first);
}

} // namespace kv
