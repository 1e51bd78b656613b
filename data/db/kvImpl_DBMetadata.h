#pragma once
// Metadata maintenance of the database service: right objects with their
// grant, language texts, and the deletes that take a metadata object together
// with everything that hangs on it.
//
// Every statement runs with ExecSQL (a failure shows the server's message and
// makes the operation return False). Each operation of more than one statement
// runs in one transaction: a failure part-way rolls back what it had done, so
// nothing is left half-created or half-deleted. Callers may still wrap several
// operations in a transaction of their own (transactions nest).
#include "core/interfaces/kvDataInterfaces.h"

#include <functional>
#include <QList>

namespace kv {

// The group that receives every new right object.
inline constexpr const char* kNewRightsGroupID = "AA736EA763454ABD925A7CDC2A2FF32C";
// The right object that adopts the children of a deleted right object.
inline constexpr const char* kOrphanRightsParentID = "FA6390FC5ACD428F99A7D3E7B256C282";

class TkvMetadataMaintenance {
public:
    // The ids of the active languages, in the order of the language dataset.
    using TLanguageIDs = std::function<QList<int>()>;

    // ADB runs the statements; ALanguages lists the active languages (empty:
    // read from _Language).
    explicit TkvMetadataMaintenance(IkvDBBase* ADB, TLanguageIDs ALanguages = {});

    bool AddRightObject(const QString& RightID, const QString& ParentRightID, const QString& ObjectTypeID,
                        const QString& ObjectID, bool ReadOnly);
    bool DeleteRightObject(const QString& RightID);
    bool DeleteObjectRights(const QString& ObjectTypeID, const QString& ObjectID);

    bool LangTextExists(const QString& ObjectTypeID, const QString& ObjectID);
    bool LangTextExistsFor(const QString& ObjectTypeID, const QString& ObjectID, int LanguageID);
    bool SaveLangText(const QString& ObjectTypeID, const QString& ObjectID, int LanguageID,
                      const QString& Shortcut, const QString& ShortText, const QString& LongText);
    bool AddLangTextAllLanguages(const QString& ObjectTypeID, const QString& ObjectID,
                                 const QList<int>& LanguageIDs, const QStringList& Shortcuts,
                                 const QStringList& ShortTexts, const QStringList& LongTexts,
                                 bool SkipCurrentLanguage);
    // Texts of right objects, forms, controls, actions, filters and form views
    // whose object is gone; each statement on its own, failures do not stop it.
    void DeleteOrphanLangTexts();

    bool DeleteFilters(const QString& ObjectID);
    bool DeleteOrderBy(const QString& ObjectID);
    bool DeleteFormViewContent(const QString& FormViewID);
    bool DeleteDataSetDef(const QString& DataSetID);
    bool DeleteFormContent(const QString& FormID);
    bool DeleteForm(const QString& FormID);

private:
    bool Exec(const QString& ASQL);
    bool AllOrNothing(const std::function<bool()>& AWork);
    bool InsertLangText(const QString& ObjectTypeID, const QString& ObjectID, int LanguageID,
                        const QString& Shortcut, const QString& ShortText, const QString& LongText);
    QList<int> ActiveLanguages();

    // The steps without a transaction of their own.
    bool DoDeleteRightObject(const QString& RightID);
    bool DoDeleteObjectRights(const QString& ObjectTypeID, const QString& ObjectID);
    bool DoDeleteFilters(const QString& ObjectID);
    bool DoDeleteFormViewContent(const QString& FormViewID);
    bool DoDeleteDataSetDef(const QString& DataSetID);
    bool DoDeleteFormContent(const QString& FormID);

    IkvDBBase* m_db;
    TLanguageIDs m_languages;
};

} // namespace kv
