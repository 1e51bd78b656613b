/*
 * Builds a clickable list of actions from two sources and joins them by name without regard to
 * case: the actions the database and the main window offer, and the ordered names kept as text in
 * a user or group row. The panel reads both once when it is created, then draws its list from the
 * copies it holds. Its dialog works on list items that carry the action name, and the order of the
 * selected items becomes the stored order. The dialog either stores into a row itself or, without
 * a row id, leaves loading and storing to its caller.
 */
#include "shell/kvStartPanel.h"

#include "core/interfaces/kvCore_Interfaces.h"
#include "core/services/kvAppException.h"
#include "core/util/kvFormat.h"
#include "core/util/kvSqlLiterals.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "shell/kvBaseMain.h"
#include "shell/kvDataRead.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace kv {

namespace {

// A run of line breaks counts as one separator and each name is trimmed, so "A\r\n\r\n B \r\n"
// gives "A" and "B".
QStringList SplitNames(const QString& AText) {
    QStringList names;
    for (const QString& line : AText.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts))
        if (!line.trimmed().isEmpty()) names << line.trimmed();
    return names;
}

// The label falls back to the action name when there is no short text. The name is also kept under
// Qt::UserRole, because clicks and SelectedNames identify the action by it and not by the
// translated label.
QListWidgetItem* MakeItem(const TkvSideBarItemData& AData) {
    auto* item = new QListWidgetItem(AData.Icon, AData.ShortText.isEmpty() ? AData.Name : AData.ShortText);
    item->setToolTip(AData.LongText);
    item->setData(Qt::UserRole, AData.Name);
    return item;
}

} // namespace

// The inner query groups by right, so a right the user holds through several groups gives one row.
// The left join on _LangText keeps actions that have no text in the current language. The user id
// is placed between quotes in the SQL, so its own quotes are doubled first.
QList<TkvSideBarItemData> ReadOfferedActions(TfrmBaseMain* AMain, const QString& AUserID) {
    const QString sql =
        Format(QStringLiteral("SELECT A.actName,L.lntShortText%5:s FROM _Actions A INNER JOIN  (SELECT "
                              "R.rigID,R.rigObjectID FROM "
                              "([_RightObjects] R INNER JOIN [_UsrGrpRights] U ON R.rigID=U.ugr_rigID) INNER "
                              "JOIN [_Users2Groups] G ON "
                              "U.ugr_usgID=G.u2g_usgID WHERE G.u2gUser_usgID='%0:s' AND R.rig_obtID=%1:s AND "
                              "G.u2gValid <> 0 AND "
                              "U.ugrValid <> 0 AND R.rigValid <> 0 GROUP BY R.rigID, R.rigObjectID) UR  ON "
                              "A.actID=UR.rigObjectID INNER "
                              "JOIN _ObjectGroup ON otgID=act_otgID LEFT JOIN _LangText L ON L.lnt_obtID=6 "
                              "AND L.lnt_lngID=%2:d AND "
                              "A.actID=L.lntObjectID WHERE A.actValid<>0 AND A.actFavorities<>0 AND "
                              "(otgLevel>1 OR otgID=(SELECT TOP 1 "
                              "sogID FROM _Organization))%6:s ORDER BY %3:sL.lntShortText%4:s"),
               {QString(AUserID).replace(QLatin1Char('\''), QStringLiteral("''")), QStringLiteral("6"),
                App()->GetLangID(), App()->GetCollateWrapper(false, App()->GetLangID()),
                App()->GetCollateWrapper(true, App()->GetLangID()),
                QStringLiteral(",L.lntLongText,A.actIcon16"), QString()});
    QList<TkvSideBarItemData> offered;
    std::unique_ptr<kvdata::DataSet> ds(DB()->CreateDataSet(sql, false, true));
    ds->open();
    for (ds->first(); !ds->eof(); ds->next()) {
        const QString name = FieldText(*ds, "actName").trimmed();
        IkvAction* action = AMain->FindAction(name, true);
        // An action is dropped only when it is both invisible and disabled; one that is visible
        // but disabled, or hidden but enabled, is still offered.
        if (!action || (!action->GetVisible() && !action->GetEnabled())) continue;
        TkvSideBarItemData d;
        d.Name = name;
        d.ShortText = FieldText(*ds, "lntShortText").trimmed();
        d.LongText = FieldText(*ds, "lntLongText").trimmed();
        kvdata::Field* icon = ds->findField(QStringLiteral("actIcon16"));
        QPixmap pm;
        // The stored icon is used only if its bytes load as an image; otherwise the icon stays
        // null and the next step takes the one of the QAction.
        if (icon && !icon->isNull() && pm.loadFromData(icon->value().toByteArray())) d.Icon = QIcon(pm);
        d.Action = AMain->FindActionInfo(name)->Action;
        if (d.Icon.isNull() && d.Action) d.Icon = d.Action->icon();
        offered << d;
    }
    return offered;
}

// For a single row the names come back in stored order, duplicates included. For groups the lists
// are merged and a name already present in another case is skipped, so "Open" followed by "open"
// keeps only "Open".
QStringList ReadChosenNames(const QString& AUsgID, bool AFromGroups) {
    QStringList names;
    if (!AFromGroups) {
        QString text;
        DB()->QueryString(Format(QStringLiteral("SELECT usgSettings FROM [_UsersGroups] WHERE usgID=%s"),
                                 {VarToQuotedSQL(AUsgID)}),
                          text);
        return SplitNames(text);
    }
    std::unique_ptr<kvdata::DataSet> ds(DB()->CreateDataSet(
        Format(QStringLiteral(
                   "SELECT usgID,usgSettings FROM _UsersGroups G INNER JOIN _Users2Groups U2G ON "
                   "G.usgID=U2G.u2g_usgID WHERE G.usgValid<>0 AND U2G.u2gValid<>0 AND G.usgType=2 AND "
                   "U2G.u2gUser_usgID=%s"),
               {VarToQuotedSQL(AUsgID)}),
        false, true));
    ds->open();
    for (ds->first(); !ds->eof(); ds->next())
        for (const QString& n : SplitNames(FieldText(*ds, "usgSettings")))
            if (!names.contains(n, Qt::CaseInsensitive)) names << n;
    return names;
}

// Each name ends with a line break, the last one too: "A" and "B" become "A\r\nB\r\n", which
// SplitNames turns back into the same two names.
void StoreChosenNames(const QString& AUsgID, const QStringList& ANames) {
    const QString text =
        ANames.isEmpty() ? QString() : ANames.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    DB()->ExecSQL(
        Format(QStringLiteral(
                   "UPDATE [_UsersGroups] SET usgLastUpdated=GETDATE(),usgSettings=%s WHERE usgID=%s"),
               {text.isEmpty() ? QStringLiteral("NULL") : VarToQuotedSQL(text), VarToQuotedSQL(AUsgID)}),
        false, true);
}

TkvStartPanelForm::TkvStartPanelForm(TfrmBaseMain* AMain, QWidget* AParent)
    : QWidget(AParent), m_main(AMain) {
    setObjectName(QStringLiteral("StartPanelForm"));
    SideBar = new QListWidget(this);
    SideBar->setObjectName(QStringLiteral("SideBar"));
    SideBar->setIconSize(QSize(16, 16));
    SideBar->setFrameShape(QFrame::NoFrame);
    // With this policy Qt builds the context menu from the widget's own actions, so adding
    // tbiCustomize to the list is all the menu needs.
    SideBar->setContextMenuPolicy(Qt::ActionsContextMenu);
    tbiCustomize = new QAction(QStringLiteral("Customize..."), SideBar);
    SideBar->addAction(tbiCustomize);
    connect(tbiCustomize, &QAction::triggered, this, &TkvStartPanelForm::Customize);
    // The action is looked up again by name at each click, so the handler keeps working after
    // Rebuild has replaced the items.
    connect(SideBar, &QListWidget::itemClicked, this, [this](QListWidgetItem* AItem) {
        const QString name = AItem->data(Qt::UserRole).toString();
        for (const TkvSideBarItemData& d : m_offered)
            if (d.Name.compare(name, Qt::CaseInsensitive) == 0 && d.Action) d.Action->trigger();
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(SideBar);
    setStyleSheet(QStringLiteral("background: white;"));

    m_offered = ReadOfferedActions(m_main, App()->GetUserID());
    m_chosen = ReadChosenNames(App()->GetUserID(), false);
    // The user's own choice wins as a whole; the groups' names are read only when it is empty and
    // are never mixed into it.
    if (m_chosen.isEmpty()) m_chosen = ReadChosenNames(App()->GetUserID(), true);
    Rebuild();
}

// The outer loop runs over the chosen names, so their order decides the order on the bar. Names
// that are not offered also leave m_chosen: chosen A, B, C with C and A offered leaves A, C, and
// the dialog next starts from that shorter list.
void TkvStartPanelForm::Rebuild() {
    SideBar->clear();
    QStringList kept;
    for (const QString& name : m_chosen)
        for (const TkvSideBarItemData& d : m_offered)
            if (d.Name.compare(name, Qt::CaseInsensitive) == 0) {
                SideBar->addItem(MakeItem(d));
                kept << name;
                break;
            }
    m_chosen = kept;
}

// The dialog gets an empty row id, so it neither reads nor writes the database; this method fills
// it and stores the result. Storing comes before m_chosen changes, so a failed update leaves the
// bar as it was.
void TkvStartPanelForm::Customize() {
    TfrmStartPanelConfig dialog(m_main, QString(), this);
    dialog.Fill(m_offered, m_chosen);
    if (dialog.exec() != QDialog::Accepted) return;
    const QStringList names = dialog.SelectedNames();
    try {
        StoreChosenNames(App()->GetUserID(), names);
    } catch (const std::exception& E) {
        HandleApplicationException(E);
        return;
    }
    m_chosen = names;
    Rebuild();
}

TfrmStartPanelConfig::TfrmStartPanelConfig(TfrmBaseMain* AMain, const QString& AUsgID, QWidget* AParent)
    : QDialog(AParent), m_main(AMain), m_usgID(AUsgID) {
    setWindowTitle(QStringLiteral("Favorities configurator"));
    setFixedWidth(470);
    setMinimumHeight(310);
    auto make = [this](const QString& AName) {
        auto* bar = new QListWidget(this);
        bar->setObjectName(AName);
        bar->setDragDropMode(QAbstractItemView::DragDrop);
        // Dragging moves an item instead of copying it, so an action stays in one of the two
        // lists; dragging inside the selected list changes the order that is saved.
        bar->setDefaultDropAction(Qt::MoveAction);
        bar->setIconSize(QSize(16, 16));
        return bar;
    };
    barHidden = make(QStringLiteral("barHidden"));
    barSelected = make(QStringLiteral("barSelected"));
    auto* toSelected = new QPushButton(QStringLiteral(">"), this);
    toSelected->setObjectName(QStringLiteral("btnToSelected"));
    auto* toHidden = new QPushButton(QStringLiteral("<"), this);
    toHidden->setObjectName(QStringLiteral("btnToHidden"));
    // takeItem releases the item from its list and addItem gives it to the other, at the end. The
    // loop runs over the separate list that selectedItems returns, so removing items does not
    // disturb it.
    auto move = [](QListWidget* AFrom, QListWidget* ATo) {
        for (QListWidgetItem* item : AFrom->selectedItems())
            ATo->addItem(AFrom->takeItem(AFrom->row(item)));
    };
    connect(toSelected, &QPushButton::clicked, this, [this, move] { move(barHidden, barSelected); });
    connect(toHidden, &QPushButton::clicked, this, [this, move] { move(barSelected, barHidden); });
    btnDefault = new QPushButton(QStringLiteral("Set default"), this);
    // Hidden unless the caller shows it, as the configurator installed in SetUpApplicationObject
    // does.
    btnDefault->hide();
    btnSave = new QPushButton(QStringLiteral("Save"), this);
    btnClose = new QPushButton(QStringLiteral("Close"), this);
    // Only refills the two lists from the groups' choice; the row is not changed until Save.
    connect(btnDefault, &QPushButton::clicked, this, [this] { Load(true); });
    // A failed update returns before accept, so the dialog stays open with the edited lists.
    // Without a row id nothing is stored here and the caller reads SelectedNames after the dialog
    // is accepted.
    connect(btnSave, &QPushButton::clicked, this, [this] {
        if (!m_usgID.isEmpty()) {
            try {
                StoreChosenNames(m_usgID, SelectedNames());
            } catch (const std::exception& E) {
                HandleApplicationException(E);
                return;
            }
        }
        accept();
    });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

    auto* arrows = new QVBoxLayout;
    arrows->addStretch();
    arrows->addWidget(toSelected);
    arrows->addWidget(toHidden);
    arrows->addStretch();
    auto* lists = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Hidden"), this));
    left->addWidget(barHidden);
    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("Selected"), this));
    right->addWidget(barSelected);
    lists->addLayout(left);
    lists->addLayout(arrows);
    lists->addLayout(right);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnDefault);
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists);
    layout->addLayout(buttons);
    if (!m_usgID.isEmpty()) Load(false);
}

// Selected items follow the order of AChosen, hidden ones that of AOffered. With A, B, C offered
// and C, A, X chosen, the selected list shows C, A and the hidden one B; X appears in neither, so
// it is missing from SelectedNames too.
void TfrmStartPanelConfig::Fill(const QList<TkvSideBarItemData>& AOffered, const QStringList& AChosen) {
    barHidden->clear();
    barSelected->clear();
    for (const QString& name : AChosen)
        for (const TkvSideBarItemData& d : AOffered)
            if (d.Name.compare(name, Qt::CaseInsensitive) == 0) {
                barSelected->addItem(MakeItem(d));
                break;
            }
    for (const TkvSideBarItemData& d : AOffered)
        if (!AChosen.contains(d.Name, Qt::CaseInsensitive)) barHidden->addItem(MakeItem(d));
}

// The offered actions are those of the logged-in user, while the choice is that of the edited row.
// A name in the row that this user is not offered, or whose action is invisible, is therefore not
// shown, and Save writes the row without it.
void TfrmStartPanelConfig::Load(bool AFromGroups) {
    QList<TkvSideBarItemData> offered;
    for (const TkvSideBarItemData& d : ReadOfferedActions(m_main, App()->GetUserID()))
        if (d.Action && d.Action->isVisible()) offered << d;
    Fill(offered, ReadChosenNames(m_usgID, AFromGroups));
}

QStringList TfrmStartPanelConfig::SelectedNames() const {
    QStringList names;
    for (int i = 0; i < barSelected->count(); ++i)
        names << barSelected->item(i)->data(Qt::UserRole).toString();
    return names;
}

} // namespace kv
