#pragma once
// The administrator's code regeneration window "frmAppUtils": new user codes of catalogue items
// and new codes of production-line nodes (all of them, or the nodes of one component type), drawn
// from the number registers. It asks first, gives rows without a register the default register of
// their value, and runs everything in one transaction: a failure leaves every code, register and
// the unique index of the catalogue codes as they were. When some row would still have no
// register it lists those rows and changes nothing.
#include "forms/bases/kvMDIForm.h"

#include <memory>

class QPushButton;

namespace kvdata {
class DataSource;
} // namespace kvdata

namespace kv {

class TkvLookupComboBox;

class TfrmAppUtils : public TkvMDIForm {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfrmAppUtils(QWidget* AParent = nullptr);
    ~TfrmAppUtils() override;

    void Initialize(TkvParams* AParams) override;

    // One regeneration: the table, its code column, its column prefix and key, the unique index
    // over the codes (empty: none) and, for a run over one component type, that type.
    struct TkvCodeRun {
        QString Table;
        QString CodeField;
        QString Prefix;
        QString KeyField;
        QString Index;
        QVariant ComponentID;
    };
    // Asks, checks and regenerates; true when the codes were regenerated and committed.
    bool RegenerateCodes(const TkvCodeRun& ARun);

    QPushButton* btnGenerateCatUserCodes = nullptr;
    QPushButton* btnGenerateCatItemRoleCodes = nullptr;
    QPushButton* btnGenerateCatItemRoleCodesForCC = nullptr;
    TkvLookupComboBox* edCCId = nullptr;

private:
    void GenerateCatUserCodes();
    void GenerateCatItemRoleCodes();
    void GenerateCatItemRoleCodesForCC();
    // The rows the run renumbers that would get no register; their codes (or keys) for the user.
    QStringList RowsWithoutRegister(const TkvCodeRun& ARun, const QString& ADecompField);
    void Regenerate(const TkvCodeRun& ARun, const QString& ADecompField);

    std::unique_ptr<kvdata::DataSource> m_srcComponent;
};

} // namespace kv
