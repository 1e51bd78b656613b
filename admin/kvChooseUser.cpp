/*
 * Fills a combo box once, in the constructor, from a query on the users table; each entry shows
 * the name and carries the trimmed id as its item data. OK follows the combo's index, and UserID()
 * reads the id back from the current entry.
 */
#include "admin/kvChooseUser.h"

#include "core/interfaces/kvCore_Interfaces.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"

#include <memory>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

TfrmChooseUser::TfrmChooseUser(QWidget* AParent) : TkvModalForm(AParent) {
    setObjectName(QStringLiteral("frmChooseUser"));
    setWindowTitle(QStringLiteral("Choose user"));
    cbUser = new QComboBox(this);
    cbUser->setObjectName(QStringLiteral("cbUser"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("User:"), cbUser);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    btnOk = buttons->button(QDialogButtonBox::Ok);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &TfrmChooseUser::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TfrmChooseUser::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    setMinimumWidth(320);
    if (IkvForms* forms = Forms()) forms->LocalizeForm(this, objectName(), 0, QString());
    // Anti-join: the left join leaves ugr_usgID NULL for a user without a matching grant, and the
    // IS NULL test keeps just those rows. usgType=1 leaves out the groups, which the group editor
    // stores as type 2.
    std::unique_ptr<kvdata::DataSet> users(DB()->CreateDataSet(
        QStringLiteral(
            "SELECT usgID,usgName FROM [_UsersGroups] LEFT JOIN (SELECT ugr_usgID FROM [_UsrGrpRights] WHERE "
            "ugr_rigID='4E9E4D784A3A40D794D4B345D54FE585') AS DefRight ON "
            "[_UsersGroups].usgID=DefRight.ugr_usgID WHERE [_UsersGroups].usgType=1 AND "
            "[_UsersGroups].usgAdmin=0 AND DefRight.ugr_usgID IS NULL"),
        false, true));
    users->open();
    for (; !users->eof(); users->next())
        cbUser->addItem(users->field(1)->asString(), users->field(0)->asString().trimmed());
    // Adding the first item to an empty combo selects it, so the selection is cleared; otherwise
    // the first user would be preselected.
    cbUser->setCurrentIndex(-1);
    btnOk->setEnabled(false);
    // Connected after the filling, so index changes during the load do not reach it and the
    // disabled state set above holds until a choice.
    connect(cbUser, &QComboBox::currentIndexChanged, this,
            [this](int AIndex) { btnOk->setEnabled(AIndex >= 0); });
}

QString TfrmChooseUser::UserID() const {
    return cbUser->currentIndex() < 0 ? QString() : cbUser->currentData().toString();
}

} // namespace kv
