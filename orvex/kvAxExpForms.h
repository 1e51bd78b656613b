/*
 * Declares the classes that copy form metadata from the package into the target database, built on
 * the record merging of TkvAxImportExport. TkvAxExpFormsMerger owns one grid view merger and one
 * parameter merger. The report merger drives it from outside: OpenTargets once, then
 * MergeFormParts for the form of each report it merges, then DstParams for the report itself.
 */
#pragma once
// Mergers of the user interface metadata: forms with their texts, documentation,
// views, controls, item-repository entries, context views, grid views, layouts and
// viewer structure; dataset parameters; form containers.
#include "orvex/kvAxImportExport.h"

namespace orvex {

class TkvAxExpDstParams : public TkvAxImportExport {
public:
    explicit TkvAxExpDstParams(TkvAxInterface& context);
    void MergeForObject(const QVariant& objectId);

private:
    void MergeParam(const QVariant& paramId);
    void MergeSqlCommand(const QVariant& commandId);
    void MergeConnection(const QVariant& connectionId);
    std::unique_ptr<TkvAxTarget> m_sqlCommands, m_texts;
};

class TkvAxExpGridView : public TkvAxImportExport {
public:
    explicit TkvAxExpGridView(TkvAxInterface& context)
        : TkvAxImportExport(context), m_rights(context, QStringLiteral("29"), QStringLiteral("pohledům")) {}
    void Prepare();
    void MergeForForm(const QVariant& formId);

private:
    TkvAxExpRights m_rights;
    std::unique_ptr<TkvAxTarget> m_gridViews, m_texts, m_sqlCommands;
};

class TkvAxExpFormsMerger : public TkvAxImportExport {
public:
    explicit TkvAxExpFormsMerger(TkvAxInterface& context);
    void MergeFormats();
    void Merge();
    void OpenTargets();
    void MergeFormParts(const QVariant& formId);
    // Lends out the owned parameter merger so that parameters can be merged for objects other than
    // forms; the report merger passes it report ids. The reference must not outlive this object.
    TkvAxExpDstParams& DstParams() { return m_dstParams; }

private:
    void ReconcileFormId(const Rows& forms, int row);
    void MergeItemRepository(const QVariant& code);
    void MergeContextViews(const QVariant& formId);
    void MergeViewerStructure(const QVariant& formId);

    TkvAxExpRights m_formRights, m_viewRights;
    TkvAxExpGridView m_gridViews;
    TkvAxExpDstParams m_dstParams;
    std::unique_ptr<TkvAxTarget> m_forms, m_views, m_controls, m_texts, m_docs;
};

} // namespace orvex
