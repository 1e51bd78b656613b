/*
 * Checks the main dataset of the production-line viewers, turns a position key into its node and
 * closes the document stack when the viewer goes. RequireFields does the checking for
 * ValidateMainDataSet and for subclasses that need more fields.
 */
#include "domain/assets/kvProdLineBaseViewer.h"

#include "core/interfaces/kvCore_Interfaces.h"
#include "core/services/kvPrompter.h"
#include "core/util/kvTypes.h"
#include "domain/assets/kvProdLineStack.h"
#include "platform/data/DataSet.h"

namespace kv {

TfrmProdLineBaseViewer::TfrmProdLineBaseViewer(QWidget* AParent) : TfrmBaseDnDViewer(AParent) {}

TfrmProdLineBaseViewer::~TfrmProdLineBaseViewer() {
    // The stack is made in Initialize, so a viewer that goes before that has none to close.
    if (m_documentStack) m_documentStack->Close();
}

bool TfrmProdLineBaseViewer::ValidateMainDataSet(kvdata::DataSet* ADataSet) {
    return RequireFields(ADataSet, {QStringLiteral("cc_cistId")});
}

bool TfrmProdLineBaseViewer::RequireFields(kvdata::DataSet* ADataSet, const QStringList& AFields) {
    QString missing;
    // A null dataset counts as lacking each of the fields.
    for (const QString& name : AFields)
        if (!ADataSet || !ADataSet->findField(name)) missing += name + QStringLiteral("\r\n");
    if (missing.isEmpty()) return true;
    Prompt(QStringLiteral("Main grid query have to contain these fields:\r\n") + missing, mtInformation,
           {mbOK});
    return false;
}

QVariant TfrmProdLineBaseViewer::PositionToCir(const QVariant& APosition) {
    if (VarIsNull(APosition)) return Null();
    QVariant node;
    // A failed query gives Null just as a Null position does, so callers have one case to test.
    if (!DB()->QueryVariant(QStringLiteral("SELECT e2e_eitId AS cirId FROM EI2EI WHERE e2eId=") +
                                DB()->VarToSQL(APosition),
                            node))
        return Null();
    return node;
}

} // namespace kv
