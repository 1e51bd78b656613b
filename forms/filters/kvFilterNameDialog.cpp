/*
 * Builds a modal form in which a filter gets a name per language plus a public and a default flag,
 * and checks them before it closes. The constructor fills the grid with a row for each language
 * code, and from then on the grid itself holds the names: SetNames writes into its cells,
 * GetFilterName and Names read them back. OK leads to accept, which needs a name from
 * GetFilterName and, for a default filter, the consent of CanBeDefault. Nothing is written to the
 * database here; the result stays in Names and the two check boxes.
 */
#include "forms/filters/kvFilterNameDialog.h"

#include "core/interfaces/kvAppInterfaces.h"
#include "core/interfaces/kvDataInterfaces.h"
#include "core/services/kvPrompter.h"
#include "core/util/kvFormat.h"
#include "core/util/kvStrings.h"
#include "platform/data/DataSet.h"

#include <map>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kv {

// The three ids are kept for the query in CanBeDefault. SetNames has to be called after
// construction, because it fills existing rows and adds none.
TfrmFilterEdit::TfrmFilterEdit(const QString& AFilterID, const QString& AObjectID, const QString& AOwnerGroup,
                               QWidget* AParent)
    : TkvModalForm(AParent), m_filterID(AFilterID), m_objectID(AObjectID), m_ownerGroup(AOwnerGroup) {
    setObjectName(QStringLiteral("frmFilterEdit"));
    setWindowTitle(tr("New filter"));
    auto* owner = new QLineEdit(App() ? App()->GetUserName() : QString());
    owner->setObjectName(QStringLiteral("edtUzi"));
    owner->setReadOnly(true);
    chbPublic = new QCheckBox(tr("Public"));
    chbPublic->setObjectName(QStringLiteral("chbPublic"));
    chbDefault = new QCheckBox(tr("Default"));
    chbDefault->setObjectName(QStringLiteral("chbDefault"));
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(tr("Filter owner")));
    top->addWidget(owner, 1);
    top->addWidget(chbPublic);
    top->addWidget(chbDefault);

    grdLang = new QTableWidget(0, 2);
    grdLang->setObjectName(QStringLiteral("grdLang"));
    grdLang->horizontalHeader()->hide();
    grdLang->verticalHeader()->hide();
    grdLang->setColumnWidth(0, 50);
    grdLang->horizontalHeader()->setStretchLastSection(true);
    // The active languages sorted by code; the id rides on the code cell.
    std::map<QString, int> languages;
    // Without a database or a language dataset the grid stays without rows, GetFilterName is then
    // empty and accept refuses. If a code comes twice, emplace keeps the id read first.
    if (kvdata::DataSet* langs = DB() ? DB()->GetLanguages() : nullptr)
        for (langs->first(); !langs->eof(); langs->next())
            languages.emplace(langs->fieldByName(QStringLiteral("lngLangCode")).asString().trimmed(),
                              langs->fieldByName(QStringLiteral("lngID")).asInteger());
    for (const auto& [code, id] : languages) {
        const int row = grdLang->rowCount();
        grdLang->insertRow(row);
        auto* codeItem = new QTableWidgetItem(code);
        codeItem->setData(Qt::UserRole, id);
        // Enabled but neither editable nor selectable, so the user cannot change the code whose
        // cell carries the language id.
        codeItem->setFlags(Qt::ItemIsEnabled);
        grdLang->setItem(row, 0, codeItem);
        // The empty item must exist from the start: SetNames, GetFilterName and Names use the cell
        // without a null check.
        grdLang->setItem(row, 1, new QTableWidgetItem);
    }
    auto* copyAll = new QPushButton(tr("Copy to all"));
    copyAll->setObjectName(QStringLiteral("btnCopyAll"));
    connect(copyAll, &QPushButton::clicked, this, [this] {
        // currentRow is -1 while no cell is current; the first row is then the source. In an empty
        // grid the item is null, the text stays empty and the loop does nothing.
        const int row = std::max(0, grdLang->currentRow());
        const QString text = grdLang->item(row, 1) ? grdLang->item(row, 1)->text() : QString();
        for (int r = 0; r < grdLang->rowCount(); ++r)
            grdLang->item(r, 1)->setText(text);
    });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // The action role keeps the form open: a click emits neither accepted nor rejected.
    buttons->addButton(copyAll, QDialogButtonBox::ActionRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &TfrmFilterEdit::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TfrmFilterEdit::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(new QLabel(tr("Filter name")));
    layout->addWidget(grdLang, 1);
    layout->addWidget(buttons);
    resize(395, 248);
}

void TfrmFilterEdit::SetNames(const QHash<int, QString>& ANames) {
    // A language missing from ANames gives an empty string, so a name left in that cell from
    // before is cleared.
    for (int r = 0; r < grdLang->rowCount(); ++r)
        grdLang->item(r, 1)->setText(ANames.value(grdLang->item(r, 0)->data(Qt::UserRole).toInt()));
}

QString TfrmFilterEdit::GetFilterName() const {
    for (int r = 0; r < grdLang->rowCount(); ++r)
        if (!grdLang->item(r, 1)->text().trimmed().isEmpty()) return grdLang->item(r, 1)->text().trimmed();
    return QString();
}

QHash<int, QString> TfrmFilterEdit::Names() const {
    const QString fallback = GetFilterName();
    QHash<int, QString> names;
    for (int r = 0; r < grdLang->rowCount(); ++r) {
        // Trimming comes before the cut, so leading blanks do not use up the 50 characters. With
        // cells "Open" and "  " both languages get "Open".
        const QString text = grdLang->item(r, 1)->text().trimmed().left(50);
        names.insert(grdLang->item(r, 0)->data(Qt::UserRole).toInt(), text.isEmpty() ? fallback : text);
    }
    return names;
}

// Goes from the cheapest test to the query: a private filter passes at once, a public one needs
// the right, and the database is asked just for a filter with an owner group.
bool TfrmFilterEdit::CanBeDefault() const {
    if (!chbPublic->isChecked()) return true;
    if (!App() || App()->GetRightLevel(kDefaultFilterRight, false) <= 0) return false;
    if (m_ownerGroup.trimmed().isEmpty()) return true; // no group: no other default to clash with
    // The filter's own id is excluded, so an existing default does not clash with itself. One
    // other valid public default of the same object and group gives a count of 1 and the answer
    // false.
    return DB()->QueryInteger(
               Format(QStringLiteral("SELECT COUNT(fltID) FROM [_Filters] WHERE fltObjectID=%s AND "
                                     "fltDefault<>0 AND fltPublic<>0 AND fltID<>%s AND fltValid<>0 AND "
                                     "flt_otgID=%s"),
                      {QuoteString(m_objectID), QuoteString(m_filterID), QuoteString(m_ownerGroup)})) == 0;
}

void TfrmFilterEdit::accept() {
    if (GetFilterName().isEmpty()) {
        ShowError(QStringLiteral("Item '%1' must be filled!").arg(tr("Filter name")));
        return;
    }
    // Tested when the default box is ticked; otherwise neither the right nor the query matters.
    // Returning before the base accept keeps the form open with its input.
    if (chbDefault->isChecked() && !CanBeDefault()) {
        ShowError(QStringLiteral("It is not allowed to have two default filters in one group."));
        return;
    }
    TkvModalForm::accept();
}

} // namespace kv
