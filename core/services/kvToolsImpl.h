#pragma once
// The tools service (IkvTools, IkvToolsSys): macro expansion in stored SQL and texts, the
// answerers of named parameters, settings files and the URL download. Install it with
// SetToolsFactory([] { return std::make_shared<kv::TkvToolsImpl>(); }).
//
// The control, grid and job operations come with the controls, grids and jobs; until then they
// do nothing and find nothing (kvToolsControls.cpp).
#include "core/interfaces/kvCore_Interfaces.h"
#include "core/interfaces/kvCore_InterfacesSys.h"

#include <functional>
#include <QList>
#include <QPointer>
#include <QStringList>

namespace kv {

class TkvToolsImpl : public IkvTools, public IkvToolsSys {
public:
    // The file dialog of SelectIniFile (AskFileName); tests put their own in.
    using TPromptFile = std::function<bool(QString& AFileName, bool ASave, const QString& AFilter)>;

    TkvToolsImpl();

    // --- parameter providers and macros ---
    void RegisterParamProvider(IkvSqlParamProvider* AProvider) override;
    // Removes the first registration of AProvider.
    void UnregisterParamProvider(IkvSqlParamProvider* AProvider) override;
    // AProvider first, then the registered providers in order, then the built-in names; an
    // unknown name gives its macro text back ("#" + name without leading colons + "#").
    QVariant GetMacroValue(const QString& AName, IkvSqlParamProvider* AProvider) override;
    // Every macro of AText is replaced by the text of its value, asked under ":" + name when
    // AColonNames. The replacement is one pass over AText: a value is never expanded again,
    // whatever it holds.
    QString ExpandMacros(const QString& AText, IkvSqlParamProvider* AProvider, bool AColonNames) override;
    // The macro names of AText once each (ignoring case), in order of first appearance.
    void GetMacroNames(QStringList& AList, const QString& AText) override;

    // --- settings files (an empty file name means the user's settings file) ---
    // The file dialog with the filter "Ini file (*.ini)|*.ini"; in save mode the chosen name's
    // extension becomes ".ini". AFileName changes only when the user confirmed.
    bool SelectIniFile(QString& AFileName, bool ASave) override;
    // The key's text; ADefault when the key is missing or its text is empty.
    QVariant ReadIniValue(const QString& ASection, const QString& AKey, const QVariant& ADefault,
                          const QString& AFileName) override;
    // Writes the value's text, rewrites the file, then waits WriteDelayMs. A file that cannot be
    // written raises.
    void WriteIniValue(const QString& ASection, const QString& AKey, const QVariant& AValue,
                       const QString& AFileName) override;
    // The same for several keys of one section with one rewrite; AKeys and AValues must have the
    // same length (else "Invalid parameter of WriteIniValues!" and nothing is written).
    void WriteIniValues(const QString& ASection, const QStringList& AKeys, const QVariantList& AValues,
                        const QString& AFileName) override;

    bool DownloadURL(const QString& AURL, const QString& AFileName,
                     const TkvDownloadProgressEvent& AOnProgress) override;

    // --- controls, grids and jobs (kvToolsControls.cpp) ---
    QObject* GetInplaceEditColumn(QObject* AControl) override;
    QString GetComponentCaption(QObject* AComponent) override;
    kvdata::DataSet* GetComponentDataSet(QObject* AComponent) override;
    kvdata::Field* GetComponentField(QObject* AComponent) override;
    QString GetComponentFieldName(QObject* AComponent) override;
    kvdata::DataSet* GetLookupDataSet(QObject* AComponent) override;
    kvdata::Field* GetLookupKeyField(QObject* AComponent, bool AListSide) override;
    QObject* ReservedQuery() override;
    void ApplyFontCharset(QObject* AComponent) override;
    void SetControlReadOnly(QObject* AControl, bool AReadOnly) override;
    void HandleNavigationKey(QWidget* AForm, QObject* ASender, int& AKey, Qt::KeyboardModifiers AShift,
                             bool AClearKey) override;
    QString GetViewName(QObject* AComponent) override;
    QObject* GetGridRecordAtCursor(QObject* AGridSite) override;
    QObject* GetFocusedColumn(QObject* AGrid) override;
    void FocusFirstColumn(QObject* AGrid) override;
    void GotoFirst(QObject* AControl) override;
    void GotoLast(QObject* AControl) override;
    void GotoNext(QObject* AControl) override;
    void GotoPrior(QObject* AControl) override;
    void StoreGridFocusRelative(QObject* AGridOrView) override;
    void RestoreGridFocusRelative() override;
    void StoreGridFocus(QObject* AGridOrView) override;
    void RestoreGridFocus() override;
    void ExportGrid(QObject* AGrid, quint8 AFormat, bool AOpenDirectly) override;
    void RefreshDBTree(QObject* ATree, const QString& AKey) override;
    void AddImageComboItem(QObject* ATarget, const QVariant& AValue, const QString& ADescription,
                           int ATag) override;
    void ReservedCommand() override;
    void RequeryLookup(QObject* AComponent) override;
    void ApplyLookupListOrder(QObject* AComponent) override;
    void PostActiveEdit() override;
    void SetDataSourceReadOnly(kvdata::DataSource* ADataSource, bool AReadOnly) override;
    void RunJobNow(const QString& AConnectionCode, const QString& AJobID, bool AWait, int ATimeout) override;
    void GetDataSourceDataSets(QObject* AOwner, QList<kvdata::DataSet*>& AList) override;
    void SetLookupColumnWidths(QObject* AProperties, const QString& AWidths) override;
    void ResetLookupPopupSize(QObject* AEdit) override;

    // "a.txt" -> "a.ini", "a" -> "a.ini" (the extension after the last dot of the file part).
    static QString ForceIniExtension(const QString& AFileName);

    // State.
    int SavedGridPosition = 0;
    QPointer<QObject> SavedGridView;
    QStringList RunningJobs;
    QList<IkvSqlParamProvider*> ParamProviders;

    TPromptFile PromptFile;
    int WriteDelayMs = 100;

private:
    QVariant BuiltInMacroValue(const QString& AName);
};

} // namespace kv
